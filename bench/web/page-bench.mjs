// Page load and key echo of the program in headless Chromium, against a baseline page with the
// same xterm.js terminal showing the same recorded output without the program. Prints a Markdown
// section; with --write it replaces the browser section of docs/performance.md.
//   node bench/web/page-bench.mjs [--loads N] [--keys N] [--write]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { launchBrowser, repository, startServer, webDir } from "../../tests/web/harness.mjs";

const argument = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
};
const loads = argument("--loads", 15);
const keys = argument("--keys", 60);
const titlePrompt = ">Smash any key to continue<";

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// The number of entries of `trace` (recorded by the page) up to the one that completes the title:
// the first write that holds the prompt's text.
async function titleEntry(page) {
  const handle = await page.waitForFunction((prompt) => {
    const text = Array.from(prompt, (c) => c.charCodeAt(0)).join(",");
    const at = window.zorkatTrace.findIndex((entry) => `,${entry.bytes.join(",")},`.includes(`,${text},`));
    return at >= 0 && window.zorkatTrace[at].paintedAt !== undefined ? at + 1 : false;
  }, { polling: 5, timeout: 20000 }, titlePrompt);
  return handle.jsonValue();
}

async function openPage(browser, url, recording) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 720 });
  await page.setCacheEnabled(false);  // every load fetches everything, as a first visit does
  await page.evaluateOnNewDocument((recorded) => {
    window.zorkatTrace = [];
    if (recorded) window.zorkatRecording = recorded;
  }, recording ?? null);
  await page.goto(url);
  return page;
}

// Milliseconds from navigation to the title being parsed and painted, and the writes it took.
async function loadTitle(browser, url, recording) {
  const page = await openPage(browser, url, recording);
  const count = await titleEntry(page);
  const result = await page.evaluate((n) => {
    const entries = window.zorkatTrace.slice(0, n);
    return {
      parsed: entries[n - 1].parsedAt,
      painted: entries[n - 1].paintedAt,
      writes: entries.map((entry) => entry.bytes),
      screenHeight: document.getElementById("screen").clientHeight,
      fontSize: window.zorkatPage.term.options.fontSize,
      renderer: document.querySelector(".xterm-screen canvas") ? "WebGL" : "DOM",
    };
  }, count);
  return { page, ...result };
}

// Types `count` keys through xterm.js's input path (as its keyboard handler does), alternating a
// letter and Backspace, one at a time; answers per key the time to its echo parsed and painted,
// and the echo bytes.
async function typeAndTime(page, count) {
  await page.bringToFront();  // a page in the background gets no animation frames
  return page.evaluate(async (n) => {
    const term = window.zorkatPage.term;
    const trace = window.zorkatTrace;
    const results = [];
    for (let i = 0; i < n; ++i) {
      const before = trace.length;
      const typedAt = performance.now();
      term.input(i % 2 === 0 ? "a" : "\x7f");
      const deadline = typedAt + 5000;
      while (!(trace.length > before && trace[before].paintedAt !== undefined)) {
        if (performance.now() > deadline) throw new Error(`no echo for key ${i}`);
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
      const echo = trace[before];
      results.push({ parsed: echo.parsedAt - typedAt, painted: echo.paintedAt - typedAt, bytes: echo.bytes });
      // The next key on a quiet page, at a random point of the display's frame, so that the
      // painted figure does not beat with the frame rate.
      await new Promise((resolve) => setTimeout(resolve, 20 + Math.random() * 17));
    }
    return results;
  }, count);
}

async function gzipSize(file) {
  const { gzipSync } = await import("node:zlib");
  return gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

const { server, origin } = await startServer();
const chromium = await launchBrowser();
const programLoads = [];
const baselineLoads = [];
const programEcho = [];
const baselineEcho = [];
let recording = null;
const renderers = new Set();
let chromiumVersion = "";
try {
  chromiumVersion = (await chromium.browser.version()).replace(/^(Headless)?Chrome\//, "");
  // One warm-up of each, then loads in turns so that both see the same machine.
  for (let round = 0; round <= loads; ++round) {
    const program = await loadTitle(chromium.browser, `${origin}/`);
    renderers.add(program.renderer);
    if (!recording) {
      // The echoes: the alias question of the first form, reached with title key, Space, Enter.
      await program.page.evaluate(() => window.zorkatPage.term.input("x \r"));
      await program.page.waitForFunction(() =>
        window.zorkatPage.term.buffer.active.getLine(4).translateToString(true).includes("ALiAS"));
      await new Promise((resolve) => setTimeout(resolve, 200));
      const echoes = await typeAndTime(program.page, 2);
      recording = {
        title: program.writes,
        echoes: echoes.map((echo) => echo.bytes),
        screenHeight: program.screenHeight,
      };
    }
    await program.page.close();
    const baseline = await loadTitle(chromium.browser, `${origin}/bench/baseline.html`, recording);
    await baseline.page.close();
    if (round === 0) continue;
    programLoads.push(program.painted);
    baselineLoads.push(baseline.painted);
  }

  // Each page alone in the browser while its keys are timed.
  const program = await loadTitle(chromium.browser, `${origin}/`);
  await program.page.evaluate(() => window.zorkatPage.term.input("x \r"));
  await program.page.waitForFunction(() =>
    window.zorkatPage.term.buffer.active.getLine(4).translateToString(true).includes("ALiAS"));
  await new Promise((resolve) => setTimeout(resolve, 200));
  programEcho.push(...(await typeAndTime(program.page, keys)));
  await program.page.close();
  const baseline = await loadTitle(chromium.browser, `${origin}/bench/baseline.html`, recording);
  baselineEcho.push(...(await typeAndTime(baseline.page, keys)));
  await baseline.page.close();
} finally {
  await chromium.close();
  server.close();
}

const pageFiles = fs.readdirSync(webDir).filter((name) => !name.endsWith(".map")).sort();
let totalGzip = 0;
let totalRaw = 0;
const weights = [];
for (const name of pageFiles) {
  const file = path.join(webDir, name);
  const raw = fs.statSync(file).size;
  const gz = await gzipSize(file);
  totalRaw += raw;
  totalGzip += gz;
  weights.push(`| ${name} | ${raw} | ${gz} |`);
}

const ms = (value) => value.toFixed(value < 10 ? 2 : 1);
const row = (what, programValue, baselineValue) =>
  `| ${what} | ${ms(programValue)} ms | ${ms(baselineValue)} ms | ${(programValue / baselineValue).toFixed(2)} |`;
const loadP = median(programLoads);
const loadB = median(baselineLoads);
const echoParsedP = median(programEcho.map((e) => e.parsed));
const echoParsedB = median(baselineEcho.map((e) => e.parsed));
const echoPaintedP = median(programEcho.map((e) => e.painted));
const echoPaintedB = median(baselineEcho.map((e) => e.painted));
const echoBytes = recording.echoes.map((bytes) => bytes.length).join(" and ");
const section = `<!-- browser section: written by bench/web/page-bench.mjs (scripts/bench-web) -->
## In a web browser

Run \`scripts/bench-web\` from the top of the tree: it builds build/web and rewrites this section only. Headless Chromium${chromiumVersion ? ` ${chromiumVersion}` : ""} (the test flags, WebGL in software: renderer ${[...renderers].join(", ")}) on ${os.cpus().length} cores (load average ${os.loadavg()[0].toFixed(1)} when the run ended), ${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC. The page is served from 127.0.0.1 with the browser cache off, so every load fetches everything.

The baseline is the same page's terminal (web/terminal.js: xterm.js 80 x 25, same options, same font size) without the program: bench/web/baseline.html writes the output recorded from the program, at once on load (the title: ${recording.title.map((bytes) => bytes.length).join(" + ")} bytes), and for each key the echo the program sent for it (${echoBytes} bytes). So a ratio is what the WebAssembly module, its loading and its console cost on top of the terminal itself. Times are medians: ${loads} loads each, in turns after one warm-up; ${programEcho.length} keys each, each page alone in the browser (a letter and Backspace in turn, at the first form's alias question, typed through xterm.js's input path, 20 to 37 ms apart). "Parsed" is when xterm.js holds the echo in its buffer, ready for its next animation frame to draw it (the page's clock ticks in steps of 0.1 ms). The time to that frame is not a measure of the program: headless Chromium schedules frames by its own timer, and the wait for the next one swung between 1 and 90 ms per page and per run (median of ${programEcho.length} keys: ${ms(echoPaintedP)} ms with the program, ${ms(echoPaintedB)} ms on the baseline page in this run). For the page load the frame is counted: "painted" is the start of the animation frame after the title was parsed.

| Measure | zorkat-app | Baseline | Ratio |
|---|---:|---:|---:|
${row("Page load to the complete title, painted", loadP, loadB)}
${row("Key to its echo, parsed", echoParsedP, echoParsedB)}

Page weight, build/web as served (source maps are not copied): ${totalRaw} bytes, ${totalGzip} bytes gzip-compressed (gzip -9, as a server compressing on the fly would send them).

| File | Bytes | Gzip |
|---|---:|---:|
${weights.join("\n")}
<!-- end of browser section -->
`;

process.stdout.write(section);
if (process.argv.includes("--write")) {
  const doc = path.join(repository, "docs/performance.md");
  const text = fs.readFileSync(doc, "utf8");
  const start = text.indexOf("<!-- browser section:");
  const endMarker = "<!-- end of browser section -->\n";
  const end = text.indexOf(endMarker);
  const updated = start >= 0 && end > start
    ? text.slice(0, start) + section + text.slice(end + endMarker.length)
    : `${text.trimEnd()}\n\n${section}`;
  fs.writeFileSync(doc, updated);
}
