// The page's weight, time to the painted title and main-thread time on the idle title in headless
// Chromium, side by side with a plain xterm.js page writing the same title bytes (bench/web/
// baseline.html), and for the idle title with the page as it was before it drew its own screen
// (xterm.js with WebGL, rewriting the blinking prompt at every phase). Prints a Markdown section;
// with --write it replaces the browser section of docs/performance.md.
// The idle title is measured in turns with the plain page, each alone in the browser, --idle-rounds
// times (default 3), and the medians compared.
//   node bench/web/page-bench.mjs [--loads N] [--idle SECONDS] [--idle-rounds N] [--idle-only] [--write]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import { launchBrowser, repository, startServer, webDir } from "../../tests/web/harness.mjs";

const argument = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
};
const loads = argument("--loads", 9);
const idleSeconds = argument("--idle", 10);
const idleRounds = argument("--idle-rounds", 3);
// Only the idle title (and no --write): a quick look while working on it.
const idleOnly = process.argv.includes("--idle-only");
const titleFrameTool =
  process.env.ZORKAT_TITLE_FRAME ?? path.join(repository, "build/default/tests/web/zorkat_title_frame");
const recording = JSON.parse(execFileSync(titleFrameTool, ["--bytes"], { encoding: "utf8" }));

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// The file a URL of the test server stands for (see harness.mjs).
function fileOf(url) {
  const { pathname } = new URL(url);
  if (pathname.startsWith("/bench/xterm/")) return path.join(repository, "node_modules/@xterm", pathname.slice(13));
  if (pathname.startsWith("/bench/")) return path.join(repository, "bench/web", path.basename(pathname));
  return path.join(webDir, pathname === "/" ? "index.html" : pathname);
}
const gzipSize = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;

// Opens `url` on a first visit (no cache, no service worker) and answers when the title was painted
// (milliseconds from navigation) and which files were fetched.
const desktop = { width: 1024, height: 720 };
// A phone in portrait, where the page shows the phone view too (its blink layer as well).
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

async function loadTitle(browser, url, { program, viewport = desktop }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.setCacheEnabled(false);
  await page.setBypassServiceWorker(true);
  const fetched = new Set();
  page.on("response", (response) => {
    if (response.url().startsWith("http")) fetched.add(response.url());
  });
  await page.evaluateOnNewDocument((title) => {
    window.zorkatTrace = [];
    window.zorkatRecording = title;
  }, recording);
  await page.goto(url);
  const painted = await (await page.waitForFunction((isProgram) => {
    const trace = window.zorkatTrace;
    const entry = isProgram ? trace.find((e) => e.text.includes("Smash any key")) : trace[0];
    return entry?.paintedAt ?? false;
  }, { polling: 5, timeout: 30000 }, program)).jsonValue();
  return { page, painted, fetched: [...fetched] };
}

// Main-thread time (Chromium's TaskDuration) spent while the page shows the title for `seconds`.
async function idleCost(page, seconds) {
  await page.bringToFront();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const before = (await page.metrics()).TaskDuration;
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return ((await page.metrics()).TaskDuration - before) * 1000;  // ms
}

const { server, origin } = await startServer();
const chromium = await launchBrowser();
const programLoads = [];
const baselineLoads = [];
let programFiles = [];
let baselineFiles = [];
const programIdles = [];
const baselineIdles = [];
const phoneIdles = [];
const phoneBaselineIdles = [];
let todayIdle = 0;
let chromiumVersion = "";
try {
  chromiumVersion = (await chromium.browser.version()).replace(/^(Headless)?Chrome\//, "");
  // One warm-up of each, then loads in turns so that both see the same machine.
  for (let round = 0; round <= (idleOnly ? -1 : loads); ++round) {
    const program = await loadTitle(chromium.browser, `${origin}/`, { program: true });
    await program.page.close();
    const baseline = await loadTitle(chromium.browser, `${origin}/bench/baseline.html`, { program: false });
    await baseline.page.close();
    programFiles = program.fetched;
    baselineFiles = baseline.fetched;
    if (round === 0) continue;
    programLoads.push(program.painted);
    baselineLoads.push(baseline.painted);
  }
  // Each page alone in the browser while it idles on the title: the program's page and the plain
  // page in turns, then the page before once.
  const idle = async (url, program, viewport = desktop) => {
    const { page } = await loadTitle(chromium.browser, url, { program, viewport });
    const cost = await idleCost(page, idleSeconds);
    await page.close();
    return cost;
  };
  for (let round = 0; round < idleRounds; ++round) {
    programIdles.push(await idle(`${origin}/`, true));
    baselineIdles.push(await idle(`${origin}/bench/baseline.html`, false));
    phoneIdles.push(await idle(`${origin}/`, true, phone));
    phoneBaselineIdles.push(await idle(`${origin}/bench/baseline.html`, false, phone));
  }
  if (!idleOnly) todayIdle = await idle(`${origin}/bench/baseline.html?today`, false);
} finally {
  await chromium.close();
  server.close();
}

const weigh = (urls) => urls.map((url) => {
  const file = fileOf(url);
  return { name: path.relative(repository, file), raw: fs.statSync(file).size, gzip: gzipSize(file) };
});
const programWeight = weigh(programFiles);
const baselineWeight = weigh(baselineFiles);
const total = (weights) => weights.reduce((sum, file) => sum + file.gzip, 0);

const programIdle = median(programIdles);
const baselineIdle = median(baselineIdles);
const phoneIdle = median(phoneIdles);
const phoneBaselineIdle = median(phoneBaselineIdles);
const ms = (value) => `${value.toFixed(value < 10 ? 2 : 1)} ms`;
const ratio = (a, b) => (a / b < 0.1 ? (a / b).toPrecision(2) : (a / b).toFixed(2));
if (idleOnly) {
  const list = (values) => values.map((value) => value.toFixed(1)).join(", ");
  process.stdout.write(`Main-thread time in ${idleSeconds} s on the idle title: zorkat-app ${list(programIdles)} ms, ` +
    `plain xterm.js page ${list(baselineIdles)} ms; medians ${ms(programIdle)} / ${ms(baselineIdle)} = ` +
    `${(programIdle / baselineIdle).toFixed(2)}; at 390 x 844 (a phone, pixel ratio 3): ${list(phoneIdles)} ms against ` +
    `${list(phoneBaselineIdles)} ms, ${(phoneIdle / phoneBaselineIdle).toFixed(2)}\n`);
  process.exit(0);
}
const bytesP = total(programWeight);
const bytesB = total(baselineWeight);
const loadP = median(programLoads);
const loadB = median(baselineLoads);
const fileRows = (weights) => weights.map((file) => `| ${file.name} | ${file.raw} | ${file.gzip} |`).join("\n");
const section = `<!-- browser section: written by bench/web/page-bench.mjs (scripts/bench-web) -->
## In a web browser

Run \`scripts/bench-web\` from the top of the tree: it builds build/web and rewrites this section only. Headless Chromium${chromiumVersion ? ` ${chromiumVersion}` : ""} (the test flags; WebGL in software) on ${os.cpus().length} cores (load average ${os.loadavg()[0].toFixed(1)} when the run ended), ${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC, window 1024 x 720. Every load is a first visit: browser cache off, service worker bypassed.

The baseline is a plain xterm.js page (bench/web/baseline.html: xterm.js ${JSON.parse(fs.readFileSync(path.join(repository, "node_modules/@xterm/xterm/package.json"), "utf8")).version}, its DOM renderer, 80 x 25, the VGA palette) writing the ${recording.title.length} bytes the terminal edge sends for the title (printed by \`zorkat_title_frame --bytes\`). For the idle title, "the page before" is that page as the program's page used to be: xterm.js with its WebGL renderer, the prompt rewritten at every blink phase (${recording.hidden.length} bytes), the cursor blinking by xterm.js's timer.

| Measure | zorkat-app | Baseline | Ratio | Target |
|---|---:|---:|---:|---:|
| Transferred bytes, gzip -9 (every file the first visit fetches) | ${bytesP} | ${bytesB} | ${ratio(bytesP, bytesB)} | ≤ 1.0 |
| Navigation to the complete title, painted (median of ${loads}) | ${ms(loadP)} | ${ms(loadB)} | ${ratio(loadP, loadB)} | ≤ 1.0 |
| Main-thread time in ${idleSeconds} s on the idle title (median of ${idleRounds}, in turns) | ${ms(programIdle)} | ${ms(baselineIdle)} | ${ratio(programIdle, baselineIdle)} | ≤ 5 |
| The same at 390 x 844, a phone at pixel ratio 3 (the phone view shown) | ${ms(phoneIdle)} | ${ms(phoneBaselineIdle)} | ${ratio(phoneIdle, phoneBaselineIdle)} | ≤ 5 |
| The idle title at 1024 x 720, against the page before | ${ms(programIdle)} | ${ms(todayIdle)} | ${ratio(programIdle, todayIdle)} | ≤ 0.1 |

"Painted" is the start of the animation frame after the title was in place (for xterm.js: parsed). Main-thread time is Chromium's TaskDuration while the page shows the title, from one second after it was painted. The plain baseline page neither blinks its prompt nor redraws; its cursor blinks by xterm.js's timer. The program's page blinks its prompt and cursor on a layer that the compositor animates. Each idle figure at 1024 x 720: zorkat-app ${programIdles.map((v) => v.toFixed(1)).join(", ")} ms, the plain page ${baselineIdles.map((v) => v.toFixed(1)).join(", ")} ms; at 390 x 844: ${phoneIdles.map((v) => v.toFixed(1)).join(", ")} ms and ${phoneBaselineIdles.map((v) => v.toFixed(1)).join(", ")} ms.

Files the first visit fetches (bytes, and gzip -9 as a server compressing on the fly sends them):

| zorkat-app | Bytes | Gzip |
|---|---:|---:|
${fileRows(programWeight)}

| Baseline | Bytes | Gzip |
|---|---:|---:|
${fileRows(baselineWeight)}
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
