// The page on a phone: Chromium's phone emulation (touch, a coarse pointer) at 390 x 844 and
// 320 x 568. VGA is chosen alone with taps (the menu row, then Tag and Enter of the key row), its
// form is answered as a phone keyboard types, and VGA.APP downloads.
import assert from "node:assert/strict";
import { test } from "node:test";

import {
  downloaded, downloadsInto, openProgram, waitFor, waitForRow, waitForTitle,
} from "./harness.mjs";
import { siteInBrowser } from "./site.mjs";


const site = siteInBrowser();

const answers = ["Zed", "ZD", "Jo", "", "Anytown", "No", "", "", "", "", "", "3", "None", "", "Hello", "", "", "", "", ""];

async function tapKey(page, label) {
  const button = await page.evaluateHandle((text) =>
    [...document.querySelectorAll("#key-row button")].find((b) => b.textContent === text), label);
  const box = await button.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// The middle of a cell of the screen, in CSS pixels.
const cellCentre = (page, column, row) => page.evaluate((c, r) => {
  const box = document.getElementById("screen-canvas").getBoundingClientRect();
  return [box.left + ((c - 0.5) * box.width) / 80, box.top + ((r - 0.5) * box.height) / 25];
}, column, row);

const highlightedRow = (page) => page.evaluate(() => {
  const { cells } = window.zorkatPage.screen;
  for (let row = 14; row <= 19; ++row) if (cells[2 * ((row - 1) * 80 + 29) + 1] === 0x4b) return row;
  return 0;
});

for (const [width, height, scale] of [[390, 844, 3], [320, 568, 2]]) {
  test(`on a ${width} x ${height} phone, VGA is chosen with taps, answered and downloaded`, async () => {
    const folder = await downloadsInto(site.chromium.browser);
    const { page, problems } = await openProgram(site.chromium.browser, site.origin, {
      viewport: { width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true },
      beforeLoad: () => { window.zorkatSent = []; },
    });
    await waitForTitle(page);
    const layout = await page.evaluate(() => {
      const rect = (element) => element.getBoundingClientRect();
      const zoom = document.getElementById("zoom");
      return {
        coarse: matchMedia("(pointer: coarse)").matches,
        keys: [...document.querySelectorAll("#key-row button")].map((b) => [b.textContent, rect(b).width, rect(b).height]),
        touchHelp: getComputedStyle(document.getElementById("how-touch")).display !== "none",
        keyboardHelp: getComputedStyle(document.getElementById("how")).display !== "none",
        screenWidth: rect(document.getElementById("screen-canvas")).width,
        zoomShown: !zoom.hidden,
        zoomRowHeight: rect(zoom).height / 3,
      };
    });
    assert.ok(layout.coarse);
    assert.deepEqual(layout.keys.map(([label]) => label), ["Esc", "↑", "↓", "Tag", "Enter", "⌫", "Break", "Zoom"]);
    for (const [label, w, h] of layout.keys) assert.ok(w >= 44 && h >= 44, `${label} is ${w} x ${h}`);
    assert.deepEqual([layout.touchHelp, layout.keyboardHelp], [true, false]);
    assert.ok(layout.screenWidth >= 0.9 * width, `the screen is ${layout.screenWidth} of ${width} wide`);
    assert.ok(layout.zoomShown && layout.zoomRowHeight >= 12, `zoomed rows ${layout.zoomRowHeight} high`);

    await tapKey(page, "Enter");  // the title's key
    await waitForRow(page, 15, "VGA ARTiST");
    await waitFor("the highlight", async () => (await highlightedRow(page)) === 14);
    const sentBefore = (await page.evaluate(() => window.zorkatSent)).length;
    await page.touchscreen.tap(...(await cellCentre(page, 30, 15)));  // the VGA row
    await waitFor("the highlight on VGA", async () => (await highlightedRow(page)) === 15);
    assert.deepEqual((await page.evaluate(() => window.zorkatSent)).slice(sentBefore), ["\x1b[B"]);
    await tapKey(page, "Tag");
    await waitForRow(page, 15, "\u25ba");  // tagged
    await tapKey(page, "Enter");
    await waitForRow(page, 5, "ALiAS");

    // A tap on the screen brings up the keyboard (focuses the field); text comes as input events.
    await page.touchscreen.tap(...(await cellCentre(page, 40, 12)));
    assert.equal(await page.evaluate(() => document.activeElement.id), "keys");
    for (const answer of answers) {
      for (const character of answer) await page.keyboard.sendCharacter(character);
      await tapKey(page, "Enter");
    }
    await waitFor("the review", () => page.evaluate(() => window.zorkatPage.rowText(1, false).startsWith("1 ALiAS: Zed")));
    await page.keyboard.sendCharacter("Y");
    const file = await downloaded(folder, "VGA.APP");
    const lines = file.toString("latin1").split("\r\n");
    assert.equal(lines.length, 22);  // 21 lines, each ending CR LF
    assert.equal(lines[1], "ALiAS: Zed");
    assert.equal(lines[12], "Years as artist: 3");

    // With the soft keyboard up the page is shorter; the zoomed row stays in view.
    await page.setViewport({ width, height: Math.round(height / 2), deviceScaleFactor: scale, isMobile: true, hasTouch: true });
    await waitFor("the zoomed view inside the shorter page", () => page.evaluate(() => {
      const zoom = document.getElementById("zoom");
      return !zoom.hidden && zoom.getBoundingClientRect().bottom <= window.innerHeight;
    }));
    assert.deepEqual(problems, []);
    await page.close();
  });
}
