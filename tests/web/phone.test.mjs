// The page on a phone: Chromium's phone emulation (touch, a coarse pointer) at 390 x 844 and
// 320 x 568, and in landscape with the soft keyboard up. The key row fits and every key reaches
// the program; the phone view shows the menu, the question and the review at a readable size,
// exactly as the screen's cells (what the browser shows of it, pixel for pixel, against the font);
// VGA is chosen with taps, answered as a phone keyboard types and downloaded; Break asks first.
// With ZORKAT_WEB_SCREENSHOTS set to a folder, the 390 x 844 run saves the phone view there.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";

import {
  downloaded, downloadsInto, openProgram, typeKeys, waitFor, waitForRow, waitForTitle,
} from "./harness.mjs";
import { siteInBrowser } from "./site.mjs";


const site = siteInBrowser();
const screenshots = process.env.ZORKAT_WEB_SCREENSHOTS;

const answers = ["Zed", "ZD", "Jo", "", "Anytown", "No", "", "", "", "", "", "3", "None", "", "Hello", "", "", "", "", ""];
const kinds = ["(ANSI.APP)", "(VGA.APP)", "(RIP.APP)", "(MUSIK.APP)", "(COUR.APP)", "(DIST.APP)"];
const readable = 12;  // CSS pixels, a cell's height

const keyButton = (page, label) => page.evaluateHandle((text) =>
  [...document.querySelectorAll("#key-row button")].find((b) => b.textContent === text), label);

async function tapKey(page, label) {
  const box = await (await keyButton(page, label)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

const sent = (page) => page.evaluate(() => window.zorkatSent.length);
const sentSince = async (page, count) => (await page.evaluate(() => window.zorkatSent)).slice(count);

const highlightedRow = (page) => page.evaluate(() => {
  const { cells } = window.zorkatPage.screen;
  for (let row = 14; row <= 19; ++row) if (cells[2 * ((row - 1) * 80 + 29) + 1] === 0x4b) return row;
  return 0;
});

// The key row as laid out: each key's box, whether the point at its middle is the key, and how
// wide the page is against the window (sideways scrolling).
const keyLayout = (page) => page.evaluate(() => ({
  keys: [...document.querySelectorAll("#key-row button")].map((button) => {
    const r = button.getBoundingClientRect();
    return { label: button.textContent, left: r.left, right: r.right, top: r.top, bottom: r.bottom, height: r.height,
      hit: document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === button };
  }),
  pageWidth: document.documentElement.scrollWidth,
  width: innerWidth,
  height: innerHeight,
}));

// The phone view as a person sees it: which cells it shows (area, as text), how big, where, and
// the browser's own picture of its visible part compared pixel for pixel with its canvas, whose
// pixels are compared with the font for every cell (blinking cells and the cursor's aside).
async function viewSeen(page) {
  const where = await page.evaluate(() => {
    const box = document.getElementById("reader");
    if (box.hidden) return null;
    const clip = box.getBoundingClientRect();
    // Whole CSS pixels, as the browser takes a screenshot's clip.
    const top = Math.ceil(Math.max(0, clip.top));
    const bottom = Math.floor(Math.min(visualViewport.height, clip.bottom));
    const left = Math.ceil(clip.left);
    return { x: left, y: top, width: Math.floor(clip.right) - left, height: bottom - top };
  });
  if (!where) return { shown: false };
  const shot = await page.screenshot({ encoding: "base64", clip: where });
  return page.evaluate(async (png, clip) => {
    const { font } = await import("/font.js");
    const { reader, screen } = window.zorkatPage;
    const scale = devicePixelRatio;
    const canvas = reader.canvas;
    const map = document.getElementById("screen-canvas").getBoundingClientRect();
    const box = canvas.getBoundingClientRect();
    const { area, cellWidth: w, cellHeight: h } = reader;
    const drawn = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
    const copy = new OffscreenCanvas(image.width, image.height).getContext("2d");
    copy.drawImage(image, 0, 0);
    const shown = copy.getImageData(0, 0, image.width, image.height).data;
    const rgb = (data, width, x, y) => { const at = 4 * (y * width + x); return (data[at] << 16) | (data[at + 1] << 8) | data[at + 2]; };
    const palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
      0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
    const cursor = (screen.cursor.row - 1) * 80 + screen.cursor.column - 1;
    const moving = (cell) => (screen.cells[2 * cell + 1] & 0x80) !== 0 || cell === cursor;
    // The canvas against the font: a font pixel covers the device pixels whose left (top) edge
    // falls inside it; the one in their middle is compared.
    const middle = (at, size, count) => Math.floor((Math.ceil((at * size) / count) + Math.ceil(((at + 1) * size) / count) - 1) / 2);
    let fontDifferences = 0;
    let cellsChecked = 0;
    for (let row = area.top; row <= area.bottom; ++row) {
      for (let column = area.left; column <= area.right; ++column) {
        const cell = (row - 1) * 80 + column - 1;
        if (moving(cell)) continue;
        ++cellsChecked;
        const glyph = screen.cells[2 * cell];
        const attribute = screen.cells[2 * cell + 1];
        const blank = glyph === 0 || glyph === 0x20 || glyph === 0xff;
        const x0 = (column - area.left) * w;
        const y0 = (row - area.top) * h;
        for (let fy = 0; fy < 16; ++fy) {
          for (let fx = 0; fx < 8; ++fx) {
            const lit = !blank && (font[glyph * 16 + fy] & (0x80 >> fx));
            const want = palette[lit ? attribute & 15 : (attribute >> 4) & 7];
            if (rgb(drawn, canvas.width, x0 + middle(fx, w, 8), y0 + middle(fy, h, 16)) !== want) ++fontDifferences;
          }
        }
      }
    }
    // What the browser shows against the canvas, device pixel for device pixel: exactly the same
    // where it is placed (which may be a device pixel away from where its box says, as the
    // browser rounds places when it paints), or resampled.
    const compare = (ox, oy) => {
      const dx = Math.round((box.left - clip.x) * scale) + ox;
      const dy = Math.round((box.top - clip.y) * scale) + oy;
      let differences = 0;
      let compared = 0;
      for (let y = 0; y < image.height; ++y) {
        for (let x = 0; x < image.width; ++x) {
          const cx = x - dx;
          const cy = y - dy;
          if (cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) continue;
          if (moving((area.top - 1 + Math.floor(cy / h)) * 80 + area.left - 1 + Math.floor(cx / w))) continue;
          ++compared;
          if (rgb(shown, image.width, x, y) !== rgb(drawn, canvas.width, cx, cy)) ++differences;
        }
      }
      return { differences, compared };
    };
    let best = compare(0, 0);
    for (const [ox, oy] of [[0, 1], [1, 0], [1, 1], [0, -1], [-1, 0], [-1, -1], [1, -1], [-1, 1]]) {
      if (best.differences === 0) break;
      const other = compare(ox, oy);
      if (other.differences < best.differences) best = other;
    }
    const { differences: shownDifferences, compared: pixelsCompared } = best;
    const cursorTop = box.top + ((screen.cursor.row - area.top) * h) / scale;
    const seen = document.getElementById("reader").getBoundingClientRect();
    return {
      shown: true,
      area,
      text: Array.from({ length: area.bottom - area.top + 1 }, (_, i) =>
        screen.rowText(area.top + i, false).slice(area.left - 1, area.right)),
      cellHeight: h / scale,
      cellsChecked, fontDifferences, pixelsCompared, shownDifferences,
      sizeOneToOne: Math.abs(box.width * scale - canvas.width) < 0.01 && Math.abs(box.height * scale - canvas.height) < 0.01,
      mapWidth: map.width, mapBottom: map.bottom, viewTop: document.getElementById("reader").getBoundingClientRect().top,
      cursorRowSeen: cursorTop >= Math.max(0, seen.top) - 0.01 && cursorTop + h / scale <= Math.min(visualViewport.height, seen.bottom) + 0.01,
    };
  }, shot, where);
}

function assertViewTrue(view, what) {
  assert.ok(view.shown, `no phone view at ${what}`);
  assert.ok(view.cellHeight >= readable, `cells ${view.cellHeight} px high at ${what}`);
  assert.ok(view.cellsChecked > 30, `only ${view.cellsChecked} cells at ${what}`);
  assert.equal(view.fontDifferences, 0, `font pixels wrong at ${what}`);
  assert.ok(view.sizeOneToOne, `the view is resampled at ${what}`);
  assert.ok(view.pixelsCompared > 0);
  assert.equal(view.shownDifferences, 0, `shown differently from its pixels at ${what}`);
}

async function saveScreenshot(page, name) {
  if (screenshots) await page.screenshot({ path: path.join(screenshots, name) });
}

for (const [width, height, scale] of [[390, 844, 3], [320, 568, 2]]) {
  test(`on a ${width} x ${height} phone: the keys fit, the view reads the screen, VGA is applied for with taps`, async () => {
    const folder = await downloadsInto(site.chromium.browser);
    const { page, problems } = await openProgram(site.chromium.browser, site.origin, {
      viewport: { width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true },
      beforeLoad: () => { window.zorkatSent = []; },
    });
    const shots = screenshots && width === 390;
    await waitForTitle(page);
    assert.ok(await page.evaluate(() => matchMedia("(pointer: coarse)").matches));
    const help = await page.evaluate(() => [
      getComputedStyle(document.getElementById("how-touch")).display !== "none",
      getComputedStyle(document.getElementById("how")).display !== "none"]);
    assert.deepEqual(help, [true, false]);

    // Every key 44 px tall or more, wholly on the screen, the one under its own middle; no
    // sideways scrolling.
    const layout = await keyLayout(page);
    assert.deepEqual(layout.keys.map((key) => key.label), ["Esc", "↑", "↓", "Tag", "Enter", "⌫", "Break"]);
    for (const key of layout.keys) {
      assert.ok(key.height >= 44, `${key.label} is ${key.height} high`);
      assert.ok(key.left >= 0 && key.right <= layout.width && key.top >= 0 && key.bottom <= layout.height,
        `${key.label} spans ${key.left}..${key.right} x ${key.top}..${key.bottom}`);
      assert.ok(key.hit, `a tap on ${key.label}'s middle finds another element`);
    }
    assert.ok(layout.pageWidth <= layout.width, `the page is ${layout.pageWidth} wide in ${layout.width}`);

    // The title: the view shows the prompt's row.
    const title = await viewSeen(page);
    assert.ok(title.shown && title.text.some((line) => line.includes(">Smash any key to continue<")), JSON.stringify(title.text));

    // Taps on the keys reach the program: Esc is the title's key; arrows move the highlight; ⌫
    // and the rest go out as their bytes.
    let mark = await sent(page);
    await tapKey(page, "Esc");
    await waitForRow(page, 15, "VGA ARTiST");
    await waitFor("the highlight", async () => (await highlightedRow(page)) === 14);
    await tapKey(page, "↓");
    await waitFor("the highlight moved down", async () => (await highlightedRow(page)) === 15);
    await tapKey(page, "↑");
    await waitFor("the highlight moved up", async () => (await highlightedRow(page)) === 14);
    await tapKey(page, "⌫");
    assert.deepEqual(await sentSince(page, mark), ["\x1b", "\x1b[B", "\x1b[A", "\x7f"]);

    // The menu in the view: all six kinds, readable, the screen above it as the map.
    const menu = await viewSeen(page);
    assertViewTrue(menu, "the menu");
    for (const kind of kinds) assert.ok(menu.text.some((line) => line.includes(kind)), `${kind} not in ${JSON.stringify(menu.text)}`);
    assert.ok(menu.mapWidth >= 0.9 * width && menu.mapBottom <= menu.viewTop, `map ${menu.mapWidth} wide, ends at ${menu.mapBottom}; view at ${menu.viewTop}`);
    if (shots) await saveScreenshot(page, "phone-menu.png");

    // A tap on VGA's row in the view moves the highlight there (one Down); Tag and Enter.
    mark = await sent(page);
    const vgaInView = await page.evaluate(() => {
      const { reader } = window.zorkatPage;
      const box = reader.canvas.getBoundingClientRect();
      const h = reader.cellHeight / devicePixelRatio;
      return [box.left + box.width / 2, box.top + (15 - reader.area.top + 0.5) * h];
    });
    await page.touchscreen.tap(...vgaInView);
    await waitFor("the highlight on VGA", async () => (await highlightedRow(page)) === 15);
    assert.deepEqual(await sentSince(page, mark), ["\x1b[B"]);
    await tapKey(page, "Tag");
    await waitForRow(page, 15, "\u25ba");
    await tapKey(page, "Enter");
    await waitForRow(page, 5, "ALiAS");

    // A tap on the screen brings up the keyboard (focuses the field); text comes as input events.
    await page.evaluate(() => document.getElementById("screen-canvas").scrollIntoView());
    const map = await (await page.$("#screen-canvas")).boundingBox();
    await page.touchscreen.tap(map.x + map.width / 2, map.y + map.height / 2);
    assert.equal(await page.evaluate(() => document.activeElement.id), "keys");
    for (const character of answers[0]) await page.keyboard.sendCharacter(character);
    await waitForRow(page, 5, "Zed");
    const form = await viewSeen(page);
    assertViewTrue(form, "the first question");
    assert.ok(form.cursorRowSeen, "the question's row is scrolled away");
    assert.ok(form.text.some((line) => line.includes("ALiAS: Zed")), JSON.stringify(form.text));
    if (shots) await saveScreenshot(page, "phone-form.png");
    await tapKey(page, "Enter");
    for (const answer of answers.slice(1)) {
      for (const character of answer) await page.keyboard.sendCharacter(character);
      await tapKey(page, "Enter");
    }
    await waitFor("the review", () => page.evaluate(() => window.zorkatPage.rowText(22, false).includes("(Y/N)")));

    // The review in the view: its rows 1 to 22 (the 20 answers and the question), readable; where
    // they do not all fit, the view scrolls, and shows the top as truly as the bottom.
    const review = await viewSeen(page);
    assertViewTrue(review, "the review");
    assert.deepEqual([review.area.top, review.area.bottom >= 22], [1, true]);
    assert.ok(review.cursorRowSeen, "the review's question is scrolled away");
    assert.ok(review.text[0].startsWith("1 ALiAS: Zed") && review.text[11].startsWith("12 Years as artist: 3"), JSON.stringify(review.text));
    assert.ok(review.text[21].includes("Is this info correct (Y/N):"));
    if (shots) await saveScreenshot(page, "phone-review.png");
    await page.evaluate(() => { document.getElementById("reader").scrollTop = 0; });
    assertViewTrue(await viewSeen(page), "the top of the review");

    await page.keyboard.sendCharacter("Y");
    const file = await downloaded(folder, "VGA.APP");
    const lines = file.toString("latin1").split("\r\n");
    assert.equal(lines.length, 22);  // 21 lines, each ending CR LF
    assert.equal(lines[1], "ALiAS: Zed");
    assert.equal(lines[12], "Years as artist: 3");

    // Break: a tap asks; only a second tap breaks off.
    await waitForRow(page, 15, "VGA ARTiST");
    await tapKey(page, "Break");
    assert.equal(await page.evaluate(() => document.getElementById("break-key").textContent), "Sure?");
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await page.evaluate(() => window.zorkatPage.exitStatus), null);
    await tapKey(page, "Sure?");
    await waitFor("the break", () => page.evaluate(() => window.zorkatPage.exitStatus === 255));
    assert.match(await page.$eval("#status", (status) => status.textContent), /broken off/);
    assert.deepEqual(problems, []);
    await page.close();
  });
}

test("a tap on Break alone, left unconfirmed, breaks nothing and the key comes back", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin, {
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    beforeLoad: () => { window.zorkatSent = []; },
  });
  await waitForTitle(page);
  await tapKey(page, "Break");
  await waitFor("Break back", () => page.evaluate(() => document.getElementById("break-key").textContent === "Break"), 8000);
  assert.deepEqual(await page.evaluate(() => [window.zorkatSent, window.zorkatPage.exitStatus]), [[], null]);
  // Ctrl-\ from a keyboard still breaks at once.
  await page.keyboard.down("Control");
  await page.keyboard.press("Backslash");
  await page.keyboard.up("Control");
  await waitFor("the break", () => page.evaluate(() => window.zorkatPage.exitStatus === 255));
  await page.close();
});

// Landscape with the soft keyboard up: as Chrome does it (the page itself 190 px high), and as
// Safari does (only the visual viewport shrinks, here a stand-in that says so as Safari's does).
for (const how of ["the page", "the visual viewport"]) {
  test(`in landscape with the keyboard up (${how} 844 x 190), the answer being typed is readable and in sight`, async () => {
    const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
    const { page, problems } = await openProgram(site.chromium.browser, site.origin, {
      viewport: phone,
      beforeLoad: how === "the page" ? undefined : () => {
        const view = new EventTarget();
        Object.assign(view, { width: innerWidth, height: innerHeight, offsetLeft: 0, offsetTop: 0, pageLeft: 0, pageTop: 0, scale: 1 });
        Object.defineProperty(window, "visualViewport", { value: view, configurable: true });
        window.keyboardUp = (visibleHeight) => {
          view.height = visibleHeight;
          view.dispatchEvent(new Event("resize"));
        };
      },
    });
    await waitForTitle(page);
    await page.keyboard.press("Enter");
    await waitForRow(page, 15, "VGA ARTiST");
    await page.keyboard.press("Space");
    await page.keyboard.press("Enter");
    await waitForRow(page, 5, "ALiAS");
    for (const character of "Zed") await page.keyboard.sendCharacter(character);
    await page.keyboard.press("Enter");
    for (const character of "Zorkat Dude") await page.keyboard.sendCharacter(character);
    await waitForRow(page, 6, "Zorkat Dude");
    if (how === "the page") await page.setViewport({ ...phone, height: 190 });
    else await page.evaluate(() => window.keyboardUp(190));
    await waitFor("the view within the visible 190 px", () => page.evaluate(() => {
      const box = document.getElementById("reader");
      return !box.hidden && box.getBoundingClientRect().bottom <= 190 && document.getElementById("key-row").getBoundingClientRect().bottom <= 190;
    }));
    const view = await viewSeen(page);
    assertViewTrue(view, "the answer being typed");
    assert.ok(view.cursorRowSeen, "the answer's row is not in sight");
    assert.ok(view.text.some((line) => line.includes("Zorkat Dude")), JSON.stringify(view.text));
    assert.deepEqual(problems, []);
    await page.close();
  });
}

// Form after form of the same kind (the phone view redrawn all the while): the page's DOM nodes,
// counted by the browser after a garbage collection, stay as many as after the first.
test("form cycles leave no DOM nodes behind", async () => {
  const { page, problems } = await openProgram(site.chromium.browser, site.origin, {
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  });
  const session = await page.createCDPSession();
  await waitForTitle(page);
  await typeKeys(page, "x");
  await waitForRow(page, 15, "VGA ARTiST");
  const nodes = [];
  for (let cycle = 0; cycle < 4; ++cycle) {
    await typeKeys(page, ` \u2191\r${"Zed\r".repeat(20)}`);  // ANSi tagged (Space moves down: Up again), 20 answers
    await waitFor("the review", () => page.evaluate(() => window.zorkatPage.rowText(22, false).includes("(Y/N)")));
    await typeKeys(page, "Y");
    await waitFor("the menu", () => page.evaluate(() => window.zorkatPage.progress.onMenu));
    await session.send("HeapProfiler.collectGarbage");
    nodes.push((await session.send("Memory.getDOMCounters")).nodes);
  }
  assert.deepEqual(nodes.slice(1), [nodes[0], nodes[0], nodes[0]], `DOM nodes after each cycle: ${nodes}`);
  assert.deepEqual(problems, []);
  await page.close();
});
