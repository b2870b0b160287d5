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

test("the live region says the kind just tagged, clean prompts, and each question with its answer at the review", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  await typeKeys(page, "x");
  await hears(page, "Apply As: ANSi ARTiST (ANSI.APP), not tagged");
  // Space tags ANSi and moves the highlight on: the tag just made is what is said last.
  await typeKeys(page, " ");
  await hears(page, "Apply As: ANSi ARTiST (ANSI.APP), tagged");
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal((await spoken(page)).at(-1), "Apply As: ANSi ARTiST (ANSI.APP), tagged");
  await typeKeys(page, " ");  // Space on VGA
  await hears(page, "Apply As: VGA ARTiST (VGA.APP), tagged");
  await typeKeys(page, "\u2191 ");  // untags VGA
  await hears(page, "Apply As: VGA ARTiST (VGA.APP), not tagged");
  await typeKeys(page, "\r");
  await waitForRow(page, 5, "ALiAS");
  // A question beside another pane with no frame line between them is said alone; the questions
  // framed by the picture's faded edges (| : and dots) are said without them.
  await typeKeys(page, "Zed\rZD\rJo\r\rAnytown\r");
  await hears(page, "Do You Have a BBS?");
  await typeKeys(page, "No\r\r\r");
  await hears(page, "# of Nodes:");
  await typeKeys(page, "2\r\r\r3\rNone\r\rHello\r");
  await hears(page, "2.");
  const said = await spoken(page);
  assert.ok(!said.some((line) => /^[|:\u2219\u00b7]|[|:\u2219\u00b7]\s*$/.test(line) && !line.endsWith(":")), said.join(" / "));
  await typeKeys(page, "\r\r\r\r\r");
  await hears(page, "Is this info correct (Y/N):");
  const review = await spoken(page);
  const from = review.indexOf("1 ALiAS: Zed");
  assert.ok(from >= 0, review.join(" / "));
  assert.deepEqual(review.slice(from), [
    "1 ALiAS: Zed", "2 ABBREViATION: ZD", "3 Real Name: Jo", "4 Phone #:", "5 CiTY, STaTE: Anytown",
    "6 Do You Have A BBS? No", "7 Your BBSs Name:", "8 Your BBSs Phone #:", "9 Your BBSs # of Nodes: 2",
    "10 Your BBSs Storage:", "11 Your BBSs Affils:", "12 Years as artist: 3", "13 Previous Affils #1: None",
    "14 Previous Affils #2:", "15 NOTE: Hello", "NOTE:", "NOTE:", "NOTE:", "NOTE:", "NOTE:",
    "Is this info correct (Y/N):",
  ]);
  // A correction's prompt is said without the list again.
  await typeKeys(page, "N");
  await hears(page, "Change Which Number:");
  assert.equal((await spoken(page)).at(-2), "Is this info correct (Y/N):");
  await page.close();
});
