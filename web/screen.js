// The 80 x 25 text screen on a canvas: the module hands over the cells that changed, and each is
// painted from the page's 8 x 16 font in the VGA palette. Cells are whole device pixels, twice as
// tall as wide, all the same size, so blocks and shades meet without seams; what is left of the
// space is letterbox. The screen's pixels are kept here and only the changed rectangle goes to the
// canvas. Blinking glyphs and the cursor live on a small layer of their own, redrawn by one timer.
import { font, unicodeOf } from "./font.js";

export const columns = 80;
export const rows = 25;

// The PC's sixteen text colours.
export const palette = [
  "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
  "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
];
// The same as pixels of an ImageData seen as 32-bit words (red in the lowest byte).
const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
const pixelOf = palette.map((hex) => {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  return littleEndian ? (0xff000000 | (b << 16) | (g << 8) | r) >>> 0 : ((r << 24) | (g << 16) | (b << 8) | 0xff) >>> 0;
});
const blinkHalfPeriodMs = 229;  // 16 frames of the PC's 70 Hz, shown and then hidden
const blankGlyphs = new Set([0x00, 0x20, 0xff]);
const cursorFirstFontRow = 14;  // the PC's cursor: the cell's last two font rows

export const foregroundOf = (attribute) => attribute & 15;
export const backgroundOf = (attribute) => (attribute >> 4) & 7;
export const blinks = (attribute) => (attribute & 0x80) !== 0;

// The largest cell (width in device pixels; the height is twice that) that lets `rowsShown` rows
// of 80 cells fit. A multiple of 8 gives every font pixel the same size; it is taken when it keeps
// at least four fifths of the largest size.
export function cellWidthFor(deviceWidth, deviceHeight, rowsShown) {
  const largest = Math.max(1, Math.floor(Math.min(deviceWidth / columns, deviceHeight / (2 * rowsShown))));
  const even = 8 * Math.floor(largest / 8);
  return even > 0 && even >= 0.8 * largest ? even : largest;
}

// Pixels of a canvas kept in memory, and the rectangle changed since they last went out.
class Pixels {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d");
    this.resize(1, 1);
  }

  resize(width, height) {
    this.canvas.width = width;
    this.canvas.height = height;
    this.image = new ImageData(width, height);
    this.words = new Uint32Array(this.image.data.buffer);
    this.dirty = null;
  }

  touch(x, y, width, height) {
    const d = this.dirty;
    if (!d) {
      this.dirty = { left: x, top: y, right: x + width, bottom: y + height };
      return;
    }
    d.left = Math.min(d.left, x);
    d.top = Math.min(d.top, y);
    d.right = Math.max(d.right, x + width);
    d.bottom = Math.max(d.bottom, y + height);
  }

  flush() {
    const d = this.dirty;
    if (!d) return;
    this.context.putImageData(this.image, 0, 0, d.left, d.top, d.right - d.left, d.bottom - d.top);
    this.dirty = null;
  }
}

export class Screen {
  constructor(canvas) {
    this.canvas = canvas;
    this.pixels = new Pixels(canvas);
    this.cells = new Uint8Array(2 * columns * rows);  // glyph, attribute; as the program left them
    for (let at = 1; at < this.cells.length; at += 2) this.cells[at] = 0x07;
    this.cursor = { column: 1, row: 1 };
    this.cursorShown = true;
    this.cellWidth = 0;
    this.cellHeight = 0;
    this.painted = false;  // whether the program has handed over a frame yet
    this.deviceScale = 1;
    this.fontColumn = [];
    this.fontRow = [];
    this.blinkEpoch = performance.now();
    this.blinkTimer = 0;
    this.blinkShown = true;
    this.listeners = [];
    this.afterPaint = () => {};  // called whenever pixels changed
    // Blinking glyphs and the cursor are drawn on a small layer over the screen, so that a blink
    // phase repaints (and hands the compositor) only the few cells that blink.
    this.blinkLayer = document.createElement("canvas");
    this.blinkLayer.className = "blink-layer";
    this.blinkLayer.setAttribute("aria-hidden", "true");
    this.blinkLayer.style.position = "absolute";
    this.blinkLayer.style.pointerEvents = "none";
    canvas.after(this.blinkLayer);
    this.blinkPixels = new Pixels(this.blinkLayer);
    this.blinkingCells = [];
    this.blinkBox = null;  // the layer's cells: { left, top, right, bottom }, 0-based, inclusive
  }

  // Calls `listener()` after every hand-over from the program.
  onChange(listener) {
    this.listeners.push(listener);
  }

  // The cells that changed (4 bytes each: index low, index high, glyph, attribute) and the cursor.
  apply(changes, column, row) {
    this.painted = true;
    this.blinkShown = this.phaseShown(performance.now());
    this.cursor = { column, row };
    for (let at = 0; at + 3 < changes.length; at += 4) {
      const cell = changes[at] | (changes[at + 1] << 8);
      this.cells[2 * cell] = changes[at + 2];
      this.cells[2 * cell + 1] = changes[at + 3];
      this.drawCell(cell);
    }
    this.pixels.flush();
    this.scheduleBlink();
    this.afterPaint();
    for (const listener of this.listeners) listener();
  }

  hideCursor() {
    this.cursorShown = false;
    this.scheduleBlink();
    this.afterPaint();
  }

  cellIndex({ column, row }) {
    return (row - 1) * columns + (column - 1);
  }

  // Sizes the canvas for cells `cellWidth` device pixels wide (see cellWidthFor) at the device's
  // pixel ratio, and paints it all.
  fit(cellWidth, deviceScale) {
    if (cellWidth === this.cellWidth && deviceScale === this.deviceScale) return false;
    this.cellWidth = cellWidth;
    this.cellHeight = 2 * cellWidth;
    this.deviceScale = deviceScale;
    // A font pixel covers the device pixels whose left (top) edge falls in it, the same in every cell.
    this.fontColumn = Array.from({ length: this.cellWidth }, (_, x) => 0x80 >> Math.floor((x * 8) / this.cellWidth));
    this.fontRow = Array.from({ length: this.cellHeight }, (_, y) => Math.floor((y * 16) / this.cellHeight));
    this.pixels.resize(columns * this.cellWidth, rows * this.cellHeight);
    // The canvas shows its pixels one to one: its CSS size is its size in device pixels.
    this.canvas.style.width = `${this.canvas.width / deviceScale}px`;
    this.canvas.style.height = `${this.canvas.height / deviceScale}px`;
    // Before the first frame the screen is black, as a new canvas is: nothing to paint yet.
    if (this.painted) {
      for (let cell = 0; cell < columns * rows; ++cell) this.drawCell(cell);
      this.pixels.flush();
    }
    this.placeBlinkLayer();
    this.drawBlinkLayer();
    this.afterPaint();
    return true;
  }

  // Paints `cell` on the screen: a blinking glyph in its shown phase, and no cursor (the blink
  // layer has both as they show now).
  drawCell(cell) {
    if (this.cellWidth === 0) return;
    const x = (cell % columns) * this.cellWidth;
    const y = Math.floor(cell / columns) * this.cellHeight;
    this.paintCell(this.pixels, cell, x, y, true, false);
  }

  paintCell(pixels, cell, x, y, blinkShown, withCursor) {
    const glyph = this.cells[2 * cell];
    const attribute = this.cells[2 * cell + 1];
    const background = pixelOf[backgroundOf(attribute)];
    const foreground = pixelOf[foregroundOf(attribute)];
    const visible = !blankGlyphs.has(glyph) && (blinkShown || !blinks(attribute));
    const { cellWidth: width, cellHeight: height, fontColumn, fontRow } = this;
    const stride = pixels.canvas.width;
    for (let row = 0; row < height; ++row) {
      const fontRowIndex = fontRow[row];
      const under = withCursor && fontRowIndex >= cursorFirstFontRow;
      const bits = under ? 0xff : visible ? font[glyph * 16 + fontRowIndex] : 0;
      let at = (y + row) * stride + x;
      if (bits === 0) {
        pixels.words.fill(background, at, at + width);
        continue;
      }
      for (let column = 0; column < width; ++column) pixels.words[at++] = bits & fontColumn[column] ? foreground : background;
    }
    pixels.touch(x, y, width, height);
  }

  // The blink layer covers the cells that blink and the cursor's; it is placed over the screen in
  // whole device pixels.
  placeBlinkLayer() {
    const cells = this.blinkingCells;
    if (cells.length === 0 || this.cellWidth === 0) {
      this.blinkBox = null;
      this.blinkLayer.hidden = true;
      return;
    }
    const box = { left: columns, top: rows, right: -1, bottom: -1 };
    for (const cell of cells) {
      box.left = Math.min(box.left, cell % columns);
      box.right = Math.max(box.right, cell % columns);
      box.top = Math.min(box.top, Math.floor(cell / columns));
      box.bottom = Math.max(box.bottom, Math.floor(cell / columns));
    }
    this.blinkBox = box;
    const layer = this.blinkLayer;
    layer.hidden = false;
    this.blinkPixels.resize((box.right - box.left + 1) * this.cellWidth, (box.bottom - box.top + 1) * this.cellHeight);
    layer.style.width = `${layer.width / this.deviceScale}px`;
    layer.style.height = `${layer.height / this.deviceScale}px`;
    layer.style.left = `${this.canvas.offsetLeft + (box.left * this.cellWidth) / this.deviceScale}px`;
    layer.style.top = `${this.canvas.offsetTop + (box.top * this.cellHeight) / this.deviceScale}px`;
    layer.style.transform = this.canvas.style.transform;
  }

  // The layer's other cells stay transparent, so the screen shows through.
  drawBlinkLayer() {
    const box = this.blinkBox;
    if (!box) return;
    const cursorCell = this.cursorShown ? this.cellIndex(this.cursor) : -1;
    for (const cell of this.blinkingCells) {
      const x = ((cell % columns) - box.left) * this.cellWidth;
      const y = (Math.floor(cell / columns) - box.top) * this.cellHeight;
      this.paintCell(this.blinkPixels, cell, x, y, this.blinkShown, cell === cursorCell && this.blinkShown);
    }
    this.blinkPixels.flush();
  }

  // Where the screen's canvas was moved to; the blink layer follows it.
  moved() {
    this.placeBlinkLayer();
    this.drawBlinkLayer();
  }

  phaseShown(now) {
    return Math.floor((now - this.blinkEpoch) / blinkHalfPeriodMs) % 2 === 0;
  }

  // The blink timer runs only while something blinks (a blinking glyph or the cursor), and then
  // redraws just the blink layer at each change of phase.
  scheduleBlink() {
    const blinkingCells = [];
    const cursorCell = this.cellIndex(this.cursor);
    for (let cell = 0; cell < columns * rows; ++cell) {
      const blinking = blinks(this.cells[2 * cell + 1]) && !blankGlyphs.has(this.cells[2 * cell]);
      if (blinking || (this.cursorShown && cell === cursorCell)) blinkingCells.push(cell);
    }
    this.blinkingCells = blinkingCells;
    this.placeBlinkLayer();
    this.drawBlinkLayer();
    clearTimeout(this.blinkTimer);
    this.blinkTimer = 0;
    if (blinkingCells.length === 0) return;
    const nextPhase = () => {
      const now = performance.now();
      this.blinkTimer = setTimeout(() => {
        this.blinkShown = this.phaseShown(performance.now() + 1);
        this.drawBlinkLayer();
        this.afterPaint();
        nextPhase();
      }, blinkHalfPeriodMs - ((now - this.blinkEpoch) % blinkHalfPeriodMs));
    };
    nextPhase();
  }

  // A row as text, as it shows now (a blinking glyph in its hidden phase is a blank, unless
  // `asShown` is false).
  rowText(row, asShown = true) {
    let text = "";
    for (let column = 0; column < columns; ++column) {
      const cell = (row - 1) * columns + column;
      const glyph = this.cells[2 * cell];
      const hidden = blankGlyphs.has(glyph) || (asShown && blinks(this.cells[2 * cell + 1]) && !this.blinkShown);
      text += hidden ? " " : unicodeOf[glyph];
    }
    return text;
  }

  // The cell under a point of the page (clientX, clientY), or null.
  cellAt(clientX, clientY) {
    const box = this.canvas.getBoundingClientRect();
    const column = Math.floor(((clientX - box.left) / box.width) * columns) + 1;
    const row = Math.floor(((clientY - box.top) / box.height) * rows) + 1;
    return column >= 1 && column <= columns && row >= 1 && row <= rows ? { column, row } : null;
  }
}
