// The 80 x 25 text screen on a canvas: the module hands over the cells that changed, and each is
// painted from the page's 8 x 16 font in the VGA palette. Cells are whole device pixels, twice as
// tall as wide, all the same size, so blocks and shades meet without seams; what is left of the
// space is letterbox. The screen's pixels are kept here and only the changed rectangle goes to the
// canvas. Blinking glyphs and the cursor live on a small layer of their own that the browser's
// compositor blinks. The same cells can be shown again, larger, in pictures of parts of the screen.
import { blankGlyphs as blankGlyphList, blinkHalfPeriodMs, palette } from "./constants.js";
import { font, unicodeOf } from "./font.js";

export const columns = 80;
export const rows = 25;

// The PC's sixteen text colours ("#rrggbb"), the blink's half-period and the glyphs that show
// nothing come from the program's headers (constants.js, made when the page is built).
// The same as pixels of an ImageData seen as 32-bit words (red in the lowest byte).
const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
const pixelOf = palette.map((hex) => {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  return littleEndian ? (0xff000000 | (b << 16) | (g << 8) | r) >>> 0 : ((r << 24) | (g << 16) | (b << 8) | 0xff) >>> 0;
});
const blankGlyphs = new Set(blankGlyphList);
const cursorFirstFontRow = 14;  // the PC's cursor: the cell's last two font rows

export const foregroundOf = (attribute) => attribute & 15;
export const backgroundOf = (attribute) => (attribute >> 4) & 7;
export const blinks = (attribute) => (attribute & 0x80) !== 0;

// The largest cell (width in device pixels; the height is twice that) that lets `rowsShown` rows
// of `columnsShown` cells fit. A multiple of 8 gives every font pixel the same size; it is taken
// when it keeps at least four fifths of the largest size.
export function cellWidthFor(deviceWidth, deviceHeight, rowsShown, columnsShown = columns) {
  const largest = Math.max(1, Math.floor(Math.min(deviceWidth / columnsShown, deviceHeight / (2 * rowsShown))));
  const even = 8 * Math.floor(largest / 8);
  return even > 0 && even >= 0.8 * largest ? even : largest;
}

// The size in device pixels, from `devicePixels` up, of a canvas whose CSS size the browser's
// layout holds exactly. Layout works in 1/64 CSS pixels: 1120 device pixels at a pixel ratio of 3
// would be 373.33 CSS pixels, held as 373.328 and shown scaled by a hair, shifting a few pixels
// in every cell; a canvas of 1122 is 374 CSS pixels, shown one to one. What is added is
// transparent, so the page's black shows there.
export function wholeLayoutSize(devicePixels, deviceScale) {
  for (let size = devicePixels; size < devicePixels + 64; ++size) {
    const units = (size * 64) / deviceScale;
    if (Math.abs(units - Math.round(units)) < 1e-6) return size;
  }
  return devicePixels;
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

const wholeScreen = { top: 1, bottom: rows, left: 1, right: columns };
const sameArea = (a, b) => a.top === b.top && a.bottom === b.bottom && a.left === b.left && a.right === b.right;

// A picture of a rectangle of the screen's cells (`area`: rows top to bottom, columns left to
// right, 1-based) on a canvas of its own, in cells of whole device pixels shown one to one. The
// canvas shows blinking glyphs in their hidden phase and no cursor; those cells, as they show in
// the other phase, are on a layer over it (a canvas covering just them) whose opacity the browser
// animates on the compositor, so nothing of the page runs per blink phase.
export class CellPicture {
  constructor(screen, canvas) {
    this.screen = screen;
    this.canvas = canvas;
    this.pixels = new Pixels(canvas);
    this.area = wholeScreen;
    this.cellWidth = 0;
    this.cellHeight = 0;
    this.deviceScale = 1;
    this.fontColumn = [];
    this.fontRow = [];
    this.blinkLayer = document.createElement("canvas");
    this.blinkLayer.className = "blink-layer";
    this.blinkLayer.setAttribute("aria-hidden", "true");
    this.blinkLayer.hidden = true;
    this.blinkLayer.style.position = "absolute";
    this.blinkLayer.style.pointerEvents = "none";
    canvas.after(this.blinkLayer);
    this.blinkPixels = new Pixels(this.blinkLayer);
    this.blinkBox = null;  // the layer's cells: { left, top, right, bottom }, 0-based, inclusive
    this.blinkAnimation = null;
  }

  // Shows `area` in cells `cellWidth` device pixels wide at the device's pixel ratio; repaints
  // only when something changed. Answers whether it did.
  show(area, cellWidth, deviceScale) {
    if (cellWidth === this.cellWidth && deviceScale === this.deviceScale && sameArea(area, this.area)) return false;
    this.area = { ...area };
    this.deviceScale = deviceScale;
    if (cellWidth !== this.cellWidth) {
      this.cellWidth = cellWidth;
      this.cellHeight = 2 * cellWidth;
      // A font pixel covers the device pixels whose left (top) edge falls in it, the same in every cell.
      this.fontColumn = Array.from({ length: cellWidth }, (_, x) => 0x80 >> Math.floor((x * 8) / cellWidth));
      this.fontRow = Array.from({ length: this.cellHeight }, (_, y) => Math.floor((y * 16) / this.cellHeight));
    }
    this.pixels.resize(wholeLayoutSize((area.right - area.left + 1) * this.cellWidth, deviceScale),
      wholeLayoutSize((area.bottom - area.top + 1) * this.cellHeight, deviceScale));
    // The canvas shows its pixels one to one: its CSS size is its size in device pixels.
    this.canvas.style.width = `${this.canvas.width / deviceScale}px`;
    this.canvas.style.height = `${this.canvas.height / deviceScale}px`;
    // Before the first frame the screen is black, as a new canvas is: nothing to paint yet.
    if (this.screen.painted) this.paint(null);
    else this.placeBlinkLayer();
    return true;
  }

  // Paints the given screen cells (0-based indexes; null: all of the area) and the blink layer.
  paint(cells) {
    if (this.cellWidth === 0) return;
    const { top, bottom, left, right } = this.area;
    const inside = (cell) => {
      const row = Math.floor(cell / columns) + 1;
      const column = (cell % columns) + 1;
      return row >= top && row <= bottom && column >= left && column <= right;
    };
    if (cells === null) {
      for (let row = top; row <= bottom; ++row) {
        for (let column = left; column <= right; ++column) this.paintCell(this.pixels, (row - 1) * columns + column - 1, false, false);
      }
    } else {
      for (const cell of cells) if (inside(cell)) this.paintCell(this.pixels, cell, false, false);
    }
    this.pixels.flush();
    this.placeBlinkLayer();
  }

  // Paints `cell` at its place in `pixels` (the canvas, or the blink layer, whose first cell is
  // the blink box's), its glyph shown or hidden, with or without the cursor.
  paintCell(pixels, cell, glyphShown, withCursor) {
    const { cells } = this.screen;
    const layer = pixels === this.blinkPixels;
    const first = layer ? { column: this.blinkBox.left, row: this.blinkBox.top } : { column: this.area.left - 1, row: this.area.top - 1 };
    const x = ((cell % columns) - first.column) * this.cellWidth;
    const y = (Math.floor(cell / columns) - first.row) * this.cellHeight;
    const glyph = cells[2 * cell];
    const attribute = cells[2 * cell + 1];
    const background = pixelOf[backgroundOf(attribute)];
    const foreground = pixelOf[foregroundOf(attribute)];
    const visible = !blankGlyphs.has(glyph) && (glyphShown || !blinks(attribute));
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

  // The blink layer covers the area's blinking cells and the cursor's, in their shown phase, and
  // is placed over the canvas in whole device pixels. Its other cells stay transparent.
  placeBlinkLayer() {
    const { top, bottom, left, right } = this.area;
    const cells = this.screen.blinkingCells.filter((cell) => {
      const row = Math.floor(cell / columns) + 1;
      const column = (cell % columns) + 1;
      return row >= top && row <= bottom && column >= left && column <= right;
    });
    const layer = this.blinkLayer;
    if (cells.length === 0 || this.cellWidth === 0 || !this.screen.painted) {
      this.blinkBox = null;
      layer.hidden = true;
      this.blinkAnimation?.cancel();  // an animation left running would tick on the main thread
      this.blinkAnimation = null;
      return;
    }
    const box = { left: columns, top: rows, right: -1, bottom: -1 };
    for (const cell of cells) {
      box.left = Math.min(box.left, cell % columns);
      box.right = Math.max(box.right, cell % columns);
      box.top = Math.min(box.top, Math.floor(cell / columns));
      box.bottom = Math.max(box.bottom, Math.floor(cell / columns));
    }
    const width = wholeLayoutSize((box.right - box.left + 1) * this.cellWidth, this.deviceScale);
    const height = wholeLayoutSize((box.bottom - box.top + 1) * this.cellHeight, this.deviceScale);
    if (width === layer.width && height === layer.height) {
      this.blinkPixels.words.fill(0);
      this.blinkPixels.touch(0, 0, width, height);
    } else {
      this.blinkPixels.resize(width, height);
    }
    this.blinkBox = box;
    const cursorCell = this.screen.cursorShown ? this.screen.cellIndex(this.screen.cursor) : -1;
    for (const cell of cells) this.paintCell(this.blinkPixels, cell, true, cell === cursorCell);
    this.blinkPixels.flush();
    layer.hidden = false;
    layer.style.width = `${width / this.deviceScale}px`;
    layer.style.height = `${height / this.deviceScale}px`;
    this.moved();
    if (!this.blinkAnimation) {
      // Shown, then hidden, each for half the period, in step with every other picture.
      this.blinkAnimation = layer.animate([{ opacity: 1 }, { opacity: 0 }],
        { duration: 2 * blinkHalfPeriodMs, iterations: Infinity, easing: "steps(2, jump-none)" });
      this.blinkAnimation.startTime = this.screen.blinkEpoch;
    }
  }

  // Where the canvas was moved to (within its parent); the blink layer follows it, to the
  // fraction of a pixel (offsetLeft and offsetTop are rounded to CSS pixels).
  moved() {
    const box = this.blinkBox;
    const layer = this.blinkLayer;
    const parent = layer.offsetParent;
    if (!box || !parent) return;
    const at = this.canvas.getBoundingClientRect();
    const origin = parent.getBoundingClientRect();
    const left = at.left - origin.left - parent.clientLeft + parent.scrollLeft;
    const top = at.top - origin.top - parent.clientTop + parent.scrollTop;
    layer.style.left = `${left + ((box.left - this.area.left + 1) * this.cellWidth) / this.deviceScale}px`;
    layer.style.top = `${top + ((box.top - this.area.top + 1) * this.cellHeight) / this.deviceScale}px`;
  }

  // The screen's cell under a point of the page (clientX, clientY), or null.
  cellAt(clientX, clientY) {
    if (this.cellWidth === 0) return null;
    const box = this.canvas.getBoundingClientRect();
    const { top, bottom, left, right } = this.area;
    const column = left + Math.floor(((clientX - box.left) * this.deviceScale) / this.cellWidth);
    const row = top + Math.floor(((clientY - box.top) * this.deviceScale) / this.cellHeight);
    return column >= left && column <= right && row >= top && row <= bottom ? { column, row } : null;
  }
}

// The screen's cells as the program left them, and their picture on the page's main canvas.
// Further pictures of parts of it (`addPicture`) follow every change.
export class Screen {
  constructor(canvas) {
    this.canvas = canvas;
    this.cells = new Uint8Array(2 * columns * rows);  // glyph, attribute; as the program left them
    for (let at = 1; at < this.cells.length; at += 2) this.cells[at] = 0x07;
    this.cursor = { column: 1, row: 1 };
    this.cursorShown = true;
    this.painted = false;  // whether the program has handed over a frame yet
    this.blinkEpoch = performance.now();
    this.blinkingCells = [];  // cells with a blinking glyph, and the cursor's
    this.listeners = [];
    this.picture = new CellPicture(this, canvas);
    this.pictures = [this.picture];
  }

  get cellWidth() { return this.picture.cellWidth; }
  get cellHeight() { return this.picture.cellHeight; }
  get deviceScale() { return this.picture.deviceScale; }
  get blinkLayer() { return this.picture.blinkLayer; }
  get blinkBox() { return this.picture.blinkBox; }
  // Whether blinking glyphs and the cursor show at this moment (the pictures' layers agree).
  get blinkShown() { return this.phaseShown(performance.now()); }

  addPicture(canvas) {
    const picture = new CellPicture(this, canvas);
    this.pictures.push(picture);
    return picture;
  }

  // Calls `listener()` after every hand-over from the program.
  onChange(listener) {
    this.listeners.push(listener);
  }

  // The cells that changed (4 bytes each: index low, index high, glyph, attribute) and the cursor.
  apply(changes, column, row) {
    this.painted = true;
    this.cursor = { column, row };
    const changed = [];
    for (let at = 0; at + 3 < changes.length; at += 4) {
      const cell = changes[at] | (changes[at + 1] << 8);
      this.cells[2 * cell] = changes[at + 2];
      this.cells[2 * cell + 1] = changes[at + 3];
      changed.push(cell);
    }
    this.findBlinkingCells();
    for (const picture of this.pictures) picture.paint(changed);
    for (const listener of this.listeners) listener();
  }

  hideCursor() {
    this.cursorShown = false;
    this.findBlinkingCells();
    for (const picture of this.pictures) picture.placeBlinkLayer();
  }

  cellIndex({ column, row }) {
    return (row - 1) * columns + (column - 1);
  }

  // Sizes the main canvas for cells `cellWidth` device pixels wide (see cellWidthFor) at the
  // device's pixel ratio, and paints it all.
  fit(cellWidth, deviceScale) {
    return this.picture.show(wholeScreen, cellWidth, deviceScale);
  }

  // Where the main canvas was moved to; its blink layer follows it.
  moved() {
    this.picture.moved();
  }

  phaseShown(now) {
    return Math.floor((now - this.blinkEpoch) / blinkHalfPeriodMs) % 2 === 0;
  }

  findBlinkingCells() {
    const blinkingCells = [];
    const cursorCell = this.cellIndex(this.cursor);
    for (let cell = 0; cell < columns * rows; ++cell) {
      const blinking = blinks(this.cells[2 * cell + 1]) && !blankGlyphs.has(this.cells[2 * cell]);
      if (blinking || (this.cursorShown && cell === cursorCell)) blinkingCells.push(cell);
    }
    this.blinkingCells = blinkingCells;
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
    return this.picture.cellAt(clientX, clientY);
  }
}
