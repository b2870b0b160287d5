// A screen reader hears what changes, through the live region beside the canvas: the title's
// prompt, the highlighted kind and its tag, each question and the typed answer, and the file
// written. Read here from the browser's accessibility tree, as assistive technology reads it.
import assert from "node:assert/strict";
import { test } from "node:test";

import { openProgram, typeKeys, waitFor, waitForRow, waitForTitle } from "./harness.mjs";
import { siteInBrowser } from "./site.mjs";


const site = siteInBrowser();

// The lines of the live region as the accessibility tree has them.
async function spoken(page) {
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  const texts = (node) => [node.role === "StaticText" ? node.name : "", ...(node.children ?? []).flatMap(texts)].filter(Boolean);
  const find = (node) => (node.role === "log" ? node : (node.children ?? []).map(find).find(Boolean));
  const region = find(tree);
  assert.ok(region, "a live region in the accessibility tree");
  assert.equal(region.name, "What the screen shows");
  return texts(region);
}

async function hears(page, text) {
  return waitFor(`"${text}" spoken`, async () => (await spoken(page)).includes(text) || null);
}

test("the live region speaks the prompt, the menu, questions, answers and the file written", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  await hears(page, ">Smash any key to continue<");
  await typeKeys(page, "x");
  await hears(page, "Apply As: ANSi ARTiST (ANSI.APP), not tagged");
  await typeKeys(page, "\u2193");
  await hears(page, "Apply As: VGA ARTiST (VGA.APP), not tagged");
  await typeKeys(page, "\u2191 \u2191");  // tags ANSi, moves down, and back up
  await hears(page, "Apply As: ANSi ARTiST (ANSI.APP), tagged");
  await typeKeys(page, "\r");
  await waitForRow(page, 5, "ALiAS");
  await hears(page, "ALiAS:");
  await typeKeys(page, "Zed");
  await hears(page, "typed: Zed");
  // The canvas itself is hidden from the tree: the region is what speaks.
  assert.equal(await page.$eval("#screen-canvas", (canvas) => canvas.getAttribute("aria-hidden")), "true");
  await typeKeys(page, "\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY");
  await hears(page, "ANSI.APP written");
  await page.close();
});
