// The program in a real browser: headless Chromium runs build/web as a candidate would use it,
// with keys typed on the page and files taken from the browser's downloads.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { test } from "node:test";

import {
  ansiFile, downloaded, downloadsInto, openProgram, repository, screenMismatches, screenRows,
  typeKeys, waitFor,
} from "./harness.mjs";
import { siteInBrowser } from "./site.mjs";

const titleFrameTool =
  process.env.ZORKAT_TITLE_FRAME ?? path.join(repository, "build/default/tests/web/zorkat_title_frame");
const titlePrompt = ">Smash any key to continue<";

// Keys of the worked example: the title's key, Space to tag ANSi, Enter, then the answers.
const toReview = "x \rZed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\r";

const workedExampleFile = (alias = "Zed") =>
  ansiFile([alias, "ZD", "Jo", "", "Anytown", "No", "", "", "", "", "", "3", "None", "", "Hello"].map((answer) => Buffer.from(answer, "latin1")));


const site = siteInBrowser();

async function waitForTitle(page) {
  await waitFor("the title prompt", async () => (await screenRows(page))[23].includes(titlePrompt) || null);
}

test("the title shows cell by cell what the console model shows", async () => {
  const expected = JSON.parse(execFileSync(titleFrameTool, { encoding: "utf8" })).cells;
  const { page, problems } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  assert.deepEqual((await screenMismatches(page, expected)).slice(0, 10), []);
  assert.ok(expected.some(([glyph, , , blinks]) => blinks && glyph !== ""), "the title has blinking text");
  // The text the page reads off its cells (for tests and the screen reader) is the model's too.
  const rows = await page.evaluate(() => Array.from({ length: 25 }, (_, i) => window.zorkatPage.rowText(i + 1, false)));
  const expectedText = expected.map(([glyph]) => glyph || " ").join("");
  assert.deepEqual(rows, Array.from({ length: 25 }, (_, i) => expectedText.slice(80 * i, 80 * i + 80)));
  assert.deepEqual(problems, []);
  await page.close();
});

// As the browser shows it (screenshots of the prompt's row): the blink is the compositor's, so
// the page's own state would not tell whether it really shows.
test("the blinking prompt is shown and hidden in turn", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  const row = await page.evaluate(() => {
    const box = document.getElementById("screen-canvas").getBoundingClientRect();
    return { x: Math.ceil(box.left), y: Math.ceil(box.top + (23 * box.height) / 25), width: Math.floor(box.width / 2), height: Math.floor(box.height / 25) };
  });
  const litPixels = async () => page.evaluate(async (png) => {
    const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
    const context = new OffscreenCanvas(image.width, image.height).getContext("2d");
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    let lit = 0;
    for (let at = 0; at < data.length; at += 4) if (data[at] + data[at + 1] + data[at + 2] > 0) ++lit;
    return lit;
  }, await page.screenshot({ encoding: "base64", clip: row }));
  const seen = { shown: false, hidden: false };
  const until = Date.now() + 6000;  // a few blink periods, with room for a loaded machine
  while (Date.now() < until && !(seen.shown && seen.hidden)) {
    const lit = await litPixels();
    if (lit > 200) seen.shown = true;
    if (lit === 0) seen.hidden = true;
    await new Promise((resolve) => setTimeout(resolve, 60));
  }
  assert.deepEqual(seen, { shown: true, hidden: true });
  // The text the page reads off its cells follows the same phases.
  const texts = new Set();
  const textUntil = Date.now() + 4000;
  while (Date.now() < textUntil && texts.size < 2) {
    texts.add((await screenRows(page))[23]);
    await new Promise((resolve) => setTimeout(resolve, 40));
  }
  assert.deepEqual([...texts].sort(), ["", titlePrompt]);
  await page.close();
});

test("the worked example downloads ANSI.APP byte for byte and lists it", async () => {
  const folder = await downloadsInto(site.chromium.browser);
  const { page, problems } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  await typeKeys(page, `${toReview}Y`);
  const file = await downloaded(folder, "ANSI.APP");
  assert.equal(file.length, 383);
  assert.deepEqual(file, workedExampleFile());
  const listed = await page.$eval("#file-list", (list) =>
    [...list.querySelectorAll("li")].map((item) => [item.textContent, item.querySelector("a").download]));
  assert.deepEqual(listed, [["ANSI.APP (383 bytes)", "ANSI.APP"]]);
  // The link hands out the same bytes again.
  const again = await page.$eval("#file-list a", async (link) => [...new Uint8Array(await (await fetch(link.href)).arrayBuffer())]);
  assert.deepEqual(Buffer.from(again), workedExampleFile());

  await typeKeys(page, "\x1b");  // Esc on the menu ends the program
  await waitFor("the end", () => page.evaluate(() => window.zorkatPage.exitStatus !== null));
  assert.equal(await page.evaluate(() => window.zorkatPage.exitStatus), 0);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Start again");
  assert.deepEqual(problems, []);
  await page.close();
});

test("a correction through Change Which Number replaces one answer", async () => {
  const folder = await downloadsInto(site.chromium.browser);
  const { page } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  await typeKeys(page, `${toReview}N`);
  await waitFor("the correction prompt", async () => (await screenRows(page))[22] === "Change Which Number:");
  await typeKeys(page, "1\r");
  await waitFor("the alias question again", async () => (await screenRows(page))[4].includes("Zed") === false);
  await typeKeys(page, "Zoe\r");
  await waitFor("the review again", async () => (await screenRows(page))[0] === "1 ALiAS: Zoe");
  await typeKeys(page, "Y");
  assert.deepEqual(await downloaded(folder, "ANSI.APP"), workedExampleFile("Zoe"));
  await page.close();
});

test("Ctrl-\\ breaks the program off as on a terminal", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  await typeKeys(page, "x");
  await waitFor("the menu", async () => (await screenRows(page)).some((row) => row.includes("ANSi ARTiST")));
  await typeKeys(page, "\x1c");
  await waitFor("the end", () => page.evaluate(() => window.zorkatPage.exitStatus !== null));
  assert.equal(await page.evaluate(() => window.zorkatPage.exitStatus), 255);
  assert.ok((await screenRows(page)).some((row) => row.includes("^C")));
  await page.close();
});

test("a browser without WebAssembly gets a clear message", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin, { beforeLoad: () => delete window.WebAssembly });
  const message = await page.$eval("#status", (status) => status.textContent);
  assert.match(message, /cannot run WebAssembly/);
  assert.equal(await page.$eval("#screen", (screen) => screen.hidden), true);
  await page.close();
});
