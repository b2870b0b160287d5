// What the browser tests and benchmarks share: a static server on 127.0.0.1 for build/web, Debian's
// Chromium driven by puppeteer-core, and ways to type into the page and read its terminal back.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repository = path.resolve(here, "../..");
export const webDir = process.env.ZORKAT_WEB_DIR ?? path.join(repository, "build/web");
export const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
};

// Serves build/web at /, and bench/web (the benchmark's baseline page) at /bench/.
export async function startServer() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    let file;
    if (url.pathname.startsWith("/bench/")) {
      file = path.join(repository, "bench/web", path.basename(url.pathname));
    } else {
      file = path.join(webDir, url.pathname === "/" ? "index.html" : path.normalize(url.pathname));
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { "content-type": contentTypes[path.extname(file)] ?? "application/octet-stream" });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// A fresh headless Chromium with its own profile; downloads land in `downloadDir`.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "zorkat-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    userDataDir: profile,
    args: [
      "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      // WebGL in software, so the page draws with the renderer it uses on a real machine.
      "--enable-unsafe-swiftshader",
    ],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// Sends the browser's downloads to a fresh folder and returns it.
export async function downloadsInto(browser) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zorkat-downloads-"));
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  return folder;
}

// Waits for a finished download of `name` and returns its bytes.
export async function downloaded(folder, name, timeoutMs = 10000) {
  const file = path.join(folder, name);
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (fs.existsSync(file) && !fs.existsSync(`${file}.crdownload`)) return fs.readFileSync(file);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`${name} was not downloaded; the folder holds: ${fs.readdirSync(folder).join(", ")}`);
}

// Types a key script: every character is typed as itself, except "\r" (Enter), "\x1b" (Esc),
// "\x1c" (Ctrl-\) and the arrows "\u2193"/"\u2191".
export async function typeKeys(page, script) {
  for (const character of script) {
    if (character === "\r") await page.keyboard.press("Enter");
    else if (character === "\x1b") await page.keyboard.press("Escape");
    else if (character === "\u2193") await page.keyboard.press("ArrowDown");
    else if (character === "\u2191") await page.keyboard.press("ArrowUp");
    else if (character === "\x1c") {
      await page.keyboard.down("Control");
      await page.keyboard.press("Backslash");
      await page.keyboard.up("Control");
    } else await page.keyboard.type(character);
  }
}

// The terminal's rows as text, trailing blanks cut.
export function screenRows(page) {
  return page.evaluate(() => {
    const buffer = window.zorkatPage.term.buffer.active;
    const rows = [];
    for (let y = 0; y < buffer.length; ++y) rows.push(buffer.getLine(y).translateToString(true).trimEnd());
    return rows;
  });
}

// Every cell: [glyph ("" where blank), foreground RGB, background RGB], as xterm.js holds it.
export function screenCells(page) {
  return page.evaluate(() => {
    const buffer = window.zorkatPage.term.buffer.active;
    const theme = window.zorkatPage.term.options.theme;
    const cell = buffer.getNullCell();
    const cells = [];
    for (let y = 0; y < 25; ++y) {
      const line = buffer.getLine(y);
      for (let x = 0; x < 80; ++x) {
        line.getCell(x, cell);
        const chars = cell.getChars();
        const fg = cell.isFgRGB() ? cell.getFgColor() : cell.isFgDefault() ? parseInt(theme.foreground.slice(1), 16) : -1;
        const bg = cell.isBgRGB() ? cell.getBgColor() : cell.isBgDefault() ? parseInt(theme.background.slice(1), 16) : -1;
        cells.push([chars === " " || chars === "\u00a0" ? "" : chars, fg, bg]);
      }
    }
    return cells;
  });
}

// Polls `probe` until it returns a truthy value; fails with `what` after `timeoutMs`.
export async function waitFor(what, probe, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

export async function openProgram(browser, origin, { beforeLoad } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 720 });
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(`${origin}/`, { waitUntil: "load" });
  return { page, problems };
}
