// The 80 x 25 text screen on a canvas: the module hands over the cells that changed, and each is
// painted from the page's 8 x 16 font in the VGA palette. Cells are whole device pixels, twice as
// tall as wide, all the same size, so blocks and shades meet without seams; what is left of the
// space is letterbox. Blinking glyphs and the cursor blink by one timer that redraws only them.
import { font, unicodeOf } from "./font.js";

export const columns = 80;
export const rows = 25;

// The PC's sixteen text colours.
export const palette = [
  "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
  "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
];
const blinkHalfPeriodMs = 229;  // 16 frames of the PC's 70 Hz, shown and then hidden
const blankGlyphs = new Set([0x00, 0x20, 0xff]);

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

export class Screen {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    this.cells = new Uint8Array(2 * columns * rows);  // glyph, attribute; as the program left them
    for (let at = 1; at < this.cells.length; at += 2) this.cells[at] = 0x07;
    this.cursor = { column: 1, row: 1 };
    this.cursorShown = true;
    this.cellWidth = 0;
    this.cellHeight = 0;
    this.deviceScale = 1;
    this.atlases = [];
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
    this.blinkContext = this.blinkLayer.getContext("2d");
    this.blinkingCells = [];
    this.blinkBox = null;  // the layer's cells: { left, top, right, bottom }, 0-based, inclusive
  }

  // Calls `listener()` after every hand-over from the program.
  onChange(listener) {
    this.listeners.push(listener);
  }

  // The cells that changed (4 bytes each: index low, index high, glyph, attribute) and the cursor.
  apply(changes, column, row) {
    this.blinkShown = this.phaseShown(performance.now());
    this.cursor = { column, row };
    for (let at = 0; at + 3 < changes.length; at += 4) {
      const cell = changes[at] | (changes[at + 1] << 8);
      this.cells[2 * cell] = changes[at + 2];
      this.cells[2 * cell + 1] = changes[at + 3];
      this.drawCell(cell);
    }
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

  // Sizes the canvas for `width` x `height` CSS pixels at the device's pixel ratio, showing
  // `rowsShown` rows' worth of height (more than 25 when a zoomed view shares the space).
  fit(width, height, deviceScale, rowsShown = rows) {
    const cellWidth = cellWidthFor(Math.floor(width * deviceScale), Math.floor(height * deviceScale), rowsShown);
    if (cellWidth === this.cellWidth && deviceScale === this.deviceScale) return false;
    this.cellWidth = cellWidth;
    this.cellHeight = 2 * cellWidth;
    this.deviceScale = deviceScale;
    this.canvas.width = columns * this.cellWidth;
    this.canvas.height = rows * this.cellHeight;
    // The canvas shows its pixels one to one: its CSS size is its size in device pixels.
    this.canvas.style.width = `${this.canvas.width / deviceScale}px`;
    this.canvas.style.height = `${this.canvas.height / deviceScale}px`;
    this.atlases = [];
    this.drawAll();
    this.placeBlinkLayer();
    this.drawBlinkLayer();
    this.afterPaint();
    return true;
  }

  drawAll() {
    for (let cell = 0; cell < columns * rows; ++cell) this.drawCell(cell);
  }

  // All 256 glyphs in one colour, side by side, at the current cell size: a font pixel covers the
  // device pixels whose left or top edge falls in it, the same in every cell.
  atlas(colour) {
    if (this.atlases[colour]) return this.atlases[colour];
    const width = this.cellWidth;
    const height = this.cellHeight;
    const atlas = document.createElement("canvas");
    atlas.width = 256 * width;
    atlas.height = height;
    const context = atlas.getContext("2d");
    const image = context.createImageData(atlas.width, height);
    const [red, green, blue] = [1, 3, 5].map((at) => parseInt(palette[colour].slice(at, at + 2), 16));
    const fontColumn = Array.from({ length: width }, (_, x) => 0x80 >> Math.floor((x * 8) / width));
    const fontRow = Array.from({ length: height }, (_, y) => Math.floor((y * 16) / height));
    for (let glyph = 0; glyph < 256; ++glyph) {
      for (let y = 0; y < height; ++y) {
        const bits = font[glyph * 16 + fontRow[y]];
        if (bits === 0) continue;
        for (let x = 0; x < width; ++x) {
          if (!(bits & fontColumn[x])) continue;
          const at = 4 * (y * atlas.width + glyph * width + x);
          image.data[at] = red;
          image.data[at + 1] = green;
          image.data[at + 2] = blue;
          image.data[at + 3] = 255;
        }
      }
    }
    context.putImageData(image, 0, 0);
    this.atlases[colour] = atlas;
    return atlas;
  }

  // Paints `cell` on the screen; a blinking glyph there in its shown phase, and no cursor (the
  // blink layer has both as they show now).
  drawCell(cell) {
    if (this.cellWidth === 0) return;
    const x = (cell % columns) * this.cellWidth;
    const y = Math.floor(cell / columns) * this.cellHeight;
    this.paintCell(this.context, cell, x, y, true, false);
  }

  paintCell(context, cell, x, y, blinkShown, withCursor) {
    const glyph = this.cells[2 * cell];
    const attribute = this.cells[2 * cell + 1];
    context.fillStyle = palette[backgroundOf(attribute)];
    context.fillRect(x, y, this.cellWidth, this.cellHeight);
    const foreground = foregroundOf(attribute);
    if (!blankGlyphs.has(glyph) && (blinkShown || !blinks(attribute))) {
      context.drawImage(this.atlas(foreground), glyph * this.cellWidth, 0, this.cellWidth, this.cellHeight,
        x, y, this.cellWidth, this.cellHeight);
    }
    if (withCursor) {
      // The PC's cursor: the cell's last two font rows, in its text colour.
      const top = Math.floor((14 * this.cellHeight) / 16);
      context.fillStyle = palette[foreground];
      context.fillRect(x, y + top, this.cellWidth, this.cellHeight - top);
    }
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
    layer.width = (box.right - box.left + 1) * this.cellWidth;
    layer.height = (box.bottom - box.top + 1) * this.cellHeight;
    layer.style.width = `${layer.width / this.deviceScale}px`;
    layer.style.height = `${layer.height / this.deviceScale}px`;
    layer.style.left = `${this.canvas.offsetLeft + (box.left * this.cellWidth) / this.deviceScale}px`;
    layer.style.top = `${this.canvas.offsetTop + (box.top * this.cellHeight) / this.deviceScale}px`;
    layer.style.transform = this.canvas.style.transform;
  }

  drawBlinkLayer() {
    const box = this.blinkBox;
    if (!box) return;
    this.blinkContext.clearRect(0, 0, this.blinkLayer.width, this.blinkLayer.height);
    const cursorCell = this.cursorShown ? this.cellIndex(this.cursor) : -1;
    for (const cell of this.blinkingCells) {
      const x = ((cell % columns) - box.left) * this.cellWidth;
      const y = (Math.floor(cell / columns) - box.top) * this.cellHeight;
      this.paintCell(this.blinkContext, cell, x, y, this.blinkShown, cell === cursorCell && this.blinkShown);
    }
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
