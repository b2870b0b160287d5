// Crisp pixels: at common window and phone sizes and pixel ratios the screen is drawn in whole device pixels,
// every cell the same size and twice as tall as wide, shown one to one (no CSS stretch or
// resampling), and block and shade glyphs meet their neighbours without seams.
import assert from "node:assert/strict";
import { test } from "node:test";

import { openProgram, screenRows, waitFor } from "./harness.mjs";
import { siteInBrowser } from "./site.mjs";


const site = siteInBrowser();

// What the browser shows of the screen (a screenshot, in device pixels) against the canvas's own
// pixels, and the seams between neighbouring cells of the same block or shade glyph.
async function measure(page) {
  const box = await page.evaluate(() => {
    const canvas = document.getElementById("screen-canvas");
    const rect = canvas.getBoundingClientRect();
    const space = document.getElementById("screen").getBoundingClientRect();
    const { cellWidth, cellHeight } = window.zorkatPage.screen;
    return {
      left: rect.left, top: rect.top, width: rect.width, height: rect.height,
      spaceWidth: space.width, spaceHeight: space.height,
      canvasWidth: canvas.width, canvasHeight: canvas.height, cellWidth, cellHeight, scale: window.devicePixelRatio,
    };
  });
  const shot = await page.screenshot({
    encoding: "base64", clip: { x: box.left, y: box.top, width: box.width, height: box.height },
  });
  const comparison = await page.evaluate(async (png) => {
    const canvas = document.getElementById("screen-canvas");
    const { screen } = window.zorkatPage;
    const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
    const copy = new OffscreenCanvas(image.width, image.height);
    const copyContext = copy.getContext("2d");
    copyContext.drawImage(image, 0, 0);
    const shown = copyContext.getImageData(0, 0, image.width, image.height).data;
    const drawn = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const { cellWidth: w, cellHeight: h } = screen;
    // Cells that may change between the two pictures: blinking glyphs and the cursor.
    const moving = (cell) => (screen.cells[2 * cell + 1] & 0x80) !== 0 ||
      cell === (screen.cursor.row - 1) * 80 + screen.cursor.column - 1;
    let differing = 0;
    let firstDifference = "";
    if (image.width === canvas.width && image.height === canvas.height) {
      for (let y = 0; y < canvas.height; ++y) {
        for (let x = 0; x < canvas.width; ++x) {
          if (moving(Math.floor(y / h) * 80 + Math.floor(x / w))) continue;
          const at = 4 * (y * canvas.width + x);
          if (shown[at] !== drawn[at] || shown[at + 1] !== drawn[at + 1] || shown[at + 2] !== drawn[at + 2]) {
            if (differing++ === 0) firstDifference = `at (${x}, ${y}): shown ${shown.slice(at, at + 3)}, drawn ${drawn.slice(at, at + 3)}`;
          }
        }
      }
    }
    // A seam: where two cells of the same block or shade glyph and colours meet, the lit share of
    // the band one cell wide (or tall) across the border differs from the glyph's share of lit font
    // pixels (a full block: every pixel; a light shade: a quarter). Cells whose size is not a
    // multiple of 8 give some font pixels one device pixel more, hence the small allowance.
    const { font } = await import("/font.js");
    const fontShare = (glyph) => {
      let lit = 0;
      for (let row = 0; row < 16; ++row) for (let bits = font[glyph * 16 + row]; bits; bits &= bits - 1) ++lit;
      return lit / 128;
    };
    const litShare = (x0, y0, width, height, colour) => {
      let lit = 0;
      for (let y = y0; y < y0 + height; ++y) {
        for (let x = x0; x < x0 + width; ++x) {
          const at = 4 * (y * image.width + x);
          if (((shown[at] << 16) | (shown[at + 1] << 8) | shown[at + 2]) === colour) ++lit;
        }
      }
      return lit / (width * height);
    };
    const palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
      0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
    const fills = new Set([0xb0, 0xb1, 0xb2, 0xdb]);
    let borders = 0;
    let seams = 0;
    for (let cell = 0; cell < 2000; ++cell) {
      const glyph = screen.cells[2 * cell];
      const attribute = screen.cells[2 * cell + 1];
      if (!fills.has(glyph) || moving(cell)) continue;
      const colour = palette[attribute & 15];
      const x = (cell % 80) * w;
      const y = Math.floor(cell / 80) * h;
      // Where cells are not a multiple of 8 wide, font pixels are one or two device pixels wide
      // and a glyph's lit share is not the font's: the cell's own share is the measure there.
      const own = w % 8 === 0 ? fontShare(glyph) : litShare(x, y, w, h, colour);
      for (const [next, bx, by, bw, bh] of [[cell + 1, x + w / 2, y, w, h], [cell + 80, x, y + h / 2, w, h]]) {
        if (next >= 2000 || (next === cell + 1 && next % 80 === 0)) continue;
        if (screen.cells[2 * next] !== glyph || screen.cells[2 * next + 1] !== attribute) continue;
        ++borders;
        if (Math.abs(litShare(Math.floor(bx), Math.floor(by), bw, bh, colour) - own) > 1 / 40) ++seams;
      }
    }
    return { shotWidth: image.width, shotHeight: image.height, differing, firstDifference, borders, seams };
  }, shot);
  return { ...box, ...comparison };
}

// Desktops, and phones (touch, pixel ratios 3 and 2), whose screen is the map over the phone view.
for (const [width, height, scale, phone] of [[1280, 800, 1], [1920, 1080, 1], [1280, 800, 2], [1920, 1080, 2],
  [390, 844, 3, true], [320, 568, 2, true]]) {
  test(`at ${width} x ${height}, pixel ratio ${scale}${phone ? ", a phone" : ""}, the screen is crisp, unstretched and seamless`, async (t) => {
    const { page, problems } = await openProgram(site.chromium.browser, site.origin, {
      viewport: { width, height, deviceScaleFactor: scale, isMobile: !!phone, hasTouch: !!phone },
    });
    await waitFor("the title", async () => (await screenRows(page))[23].includes("Smash") || null);
    // The phone view only where the screen's text is too small to read.
    assert.equal(await page.evaluate(() => document.getElementById("reader").hidden), !phone);
    const m = await measure(page);
    t.diagnostic(`cells ${m.cellWidth} x ${m.cellHeight} device pixels, screen ${m.canvasWidth} x ${m.canvasHeight}; ` +
      `shown ${m.width * m.scale} x ${m.height * m.scale} at (${m.left * m.scale}, ${m.top * m.scale}); ` +
      `${m.differing} pixels differ from the canvas ${m.firstDifference}; ${m.seams} seams in ${m.borders} borders`);
    // Stretch: none. Cells are whole device pixels, twice as tall as wide, and the canvas is shown
    // at exactly its own size, starting on a device pixel.
    assert.equal(m.cellHeight, 2 * m.cellWidth);
    // The canvas holds the 80 x 25 cells, and at most a few device pixels of letterbox that give it
    // a size the page's layout holds exactly (at a pixel ratio of 3, a multiple of 3).
    assert.ok(m.canvasWidth - 80 * m.cellWidth >= 0 && m.canvasWidth - 80 * m.cellWidth < scale, `canvas ${m.canvasWidth} wide`);
    assert.ok(m.canvasHeight - 25 * m.cellHeight >= 0 && m.canvasHeight - 25 * m.cellHeight < scale, `canvas ${m.canvasHeight} high`);
    assert.ok(Math.abs(m.width * m.scale - m.canvasWidth) < 0.01 && Math.abs(m.height * m.scale - m.canvasHeight) < 0.01,
      `shown at ${m.width * m.scale} x ${m.height * m.scale} device pixels`);
    // (Within the 1/64 CSS pixel the layout works in: at a ratio of 3, a device pixel's edge is
    // not always a whole number of those.)
    const nearWhole = (css) => Math.abs(css * m.scale - Math.round(css * m.scale)) <= m.scale / 64 + 1e-9;
    assert.ok(nearWhole(m.left) && nearWhole(m.top), `starts at (${m.left}, ${m.top})`);
    // Shown one to one: the browser's picture of the screen is the canvas, pixel for pixel.
    assert.deepEqual([m.shotWidth, m.shotHeight, m.differing], [m.canvasWidth, m.canvasHeight, 0]);
    // The art has blocks and shades side by side, and they meet without seams.
    assert.ok(m.borders > 100, `only ${m.borders} borders between equal blocks or shades`);
    assert.equal(m.seams, 0);
    // Letterbox only: one more device pixel of cell width would not fit the space.
    const fitsWider = 80 * (m.cellWidth + 1) <= m.spaceWidth * m.scale && 50 * (m.cellWidth + 1) <= m.spaceHeight * m.scale;
    assert.ok(!fitsWider || m.cellWidth % 8 === 0, `cells of ${m.cellWidth + 1} would fit`);
    assert.deepEqual(problems, []);
    await page.close();
  });
}
