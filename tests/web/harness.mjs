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
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Serves build/web (or `dir`) at /, and bench/web (the benchmark's baseline page) at /bench/ (and,
// from there, xterm.js from node_modules). `typeOf(file)` may override a file's content type, and
// `rewrite(file, data)` its content. With `lastModified`, each file is sent with its Last-Modified
// time and no Cache-Control, as Python's http.server (scripts/serve-web) sends it. `port` 0 takes a
// free one. `stop()` closes the server and every connection to it, as a server that went away.
export async function startServer({ typeOf, rewrite, dir = webDir, port = 0, lastModified = false } = {}) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    let file;
    if (url.pathname.startsWith("/bench/xterm/")) {
      file = path.join(repository, "node_modules/@xterm", path.normalize(url.pathname.slice("/bench/xterm/".length)));
    } else if (url.pathname.startsWith("/bench/")) {
      file = path.join(repository, "bench/web", path.basename(url.pathname));
    } else {
      file = path.join(dir, url.pathname === "/" ? "index.html" : path.normalize(url.pathname));
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      const type = typeOf?.(file) ?? contentTypes[path.extname(file)] ?? "application/octet-stream";
      const headers = { "content-type": type };
      if (lastModified) headers["last-modified"] = fs.statSync(file).mtime.toUTCString();
      response.writeHead(200, headers);
      response.end(rewrite ? rewrite(file, data) : data);
    });
  });
  await new Promise((resolve, reject) => server.once("error", reject).listen(port, "127.0.0.1", resolve));
  const stop = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return { server, origin: `http://127.0.0.1:${server.address().port}`, stop };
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

// Types a key script into the focused screen: every character is typed as itself, except "\r"
// (Enter), "\x1b" (Esc), "\x1c" (Ctrl-\) and the arrows "\u2193"/"\u2191".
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

// The screen's rows as text, as shown (a blinking glyph in its hidden phase is blank), trailing
// blanks cut.
export function screenRows(page) {
  return page.evaluate(() => Array.from({ length: 25 }, (_, i) => window.zorkatPage.rowText(i + 1).trimEnd()));
}

// Compares the screen's pixels with `expected`: for each of the 2000 cells [glyph (a character,
// "" for a blank), foreground RGB, background RGB, blinks]. Every font pixel of every cell is
// sampled at its middle on the canvas and must be the glyph's colour where the font has it lit and
// the background elsewhere (a blinking glyph may be hidden). Answers the cells that differ.
export function screenMismatches(page, expected) {
  return page.evaluate(async (cells) => {
    const { font, unicodeOf } = await import("/font.js");
    const { screen } = window.zorkatPage;
    const canvas = document.getElementById("screen-canvas");
    const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const { cellWidth: w, cellHeight: h } = screen;
    const rgbAt = (x, y) => {
      const at = 4 * (y * canvas.width + x);
      return (pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2];
    };
    const wrong = [];
    cells.forEach(([glyph, fg, bg, blinks], cell) => {
      const code = glyph === "" ? 0x20 : unicodeOf.indexOf(glyph);
      const x0 = (cell % 80) * w;
      const y0 = Math.floor(cell / 80) * h;
      const cursorHere = cell === (screen.cursor.row - 1) * 80 + screen.cursor.column - 1;
      const matches = (shown) => {
        for (let fy = 0; fy < (cursorHere ? 14 : 16); ++fy) {
          for (let fx = 0; fx < 8; ++fx) {
            const lit = shown && (font[code * 16 + fy] & (0x80 >> fx));
            if (rgbAt(x0 + Math.floor(((fx + 0.5) * w) / 8), y0 + Math.floor(((fy + 0.5) * h) / 16)) !== (lit ? fg : bg)) return false;
          }
        }
        return true;
      };
      if (code < 0 || !(matches(true) || (blinks && matches(false)))) {
        wrong.push(`column ${(cell % 80) + 1} row ${Math.floor(cell / 80) + 1}: not ${JSON.stringify([glyph, fg, bg])}`);
      }
    });
    return wrong;
  }, expected);
}

// ANSI.APP as the program writes it, with `answers` (up to 20 Buffers of code page 437 bytes; the
// missing ones empty) after the ANSi form's question prefixes.
const ansiBanner = " ".repeat(24) + "A\xFAN\xFAS\xFAi\xFA A\xFAP\xFAP\xFAL\xFAi\xFAC\xFAA\xFAT\xFAi\xFAO\xFAN\xFA";
const ansiPrefixes = [
  "ALiAS: ", "ABBREViATION: ", "Real Name: ", "Phone #: ", "CiTY, STaTE: ", "Do You Have A BBS? ",
  "Your BBSs Name: ", "Your BBSs Phone #: ", "Your BBSs # of Nodes: ", "Your BBSs Storage: ",
  "Your BBSs Affils: ", "Years as artist: ", "Previous Affils #1: ", "Previous Affils #2: ",
  "NOTE: ", "NOTE: ", "NOTE: ", "NOTE: ", "NOTE: ", "NOTE: ",
];
export function ansiFile(answers) {
  const crlf = Buffer.from("\r\n");
  const lines = [Buffer.from(ansiBanner, "latin1"), crlf];  // every byte of these is one code page 437 byte
  ansiPrefixes.forEach((prefix, i) => lines.push(Buffer.from(prefix, "latin1"), answers[i] ?? Buffer.alloc(0), crlf));
  return Buffer.concat(lines);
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

export async function openProgram(browser, origin, { beforeLoad, viewport } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport ?? { width: 1024, height: 720 });
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(`${origin}/`, { waitUntil: "load" });
  return { page, problems };
}

// Waits until the title's prompt is on the screen (in either blink phase).
export async function waitForTitle(page) {
  await waitFor("the title prompt", () =>
    page.evaluate(() => window.zorkatPage?.rowText(24, false).includes(">Smash any key to continue<")));
}

// Waits until a row of the screen (1 to 25, blinking text counted as shown) includes `text`.
export async function waitForRow(page, row, text, timeoutMs = 10000) {
  await waitFor(`"${text}" on row ${row}`, () =>
    page.evaluate((r, t) => window.zorkatPage.rowText(r, false).includes(t), row, text), timeoutMs);
}
