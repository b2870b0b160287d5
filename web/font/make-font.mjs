// Builds the page's font from glyphs.txt: 256 glyphs of 8 x 16 pixels, one byte a row (bit 7 is
// the left column), written as font.js for the page together with the Unicode character of each
// code page 437 byte, read from the program's own table (src/text/Cp437.h) so that the
// page and the program never disagree about which characters can be typed. Shades, box lines and blocks are drawn here
// from their geometry, so that they meet their neighbours exactly.
//   node make-font.mjs OUT_DIR          writes OUT_DIR/font.js and the page's icons
//   node make-font.mjs --preview FILE   writes the whole font as a PNG to look at
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { encodePng } from "./png.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const rowsPerGlyph = 16;

// Accents: their art, and the row of their last line above a small letter and above a capital.
const accents = {
  acute: { art: ["....##.", "...##.."], small: 3, capital: 1 },
  grave: { art: [".##....", "..##..."], small: 3, capital: 1 },
  circumflex: { art: ["..###..", ".##.##."], small: 3, capital: 1 },
  diaeresis: { art: [".##.##."], small: 3, capital: 1 },
  ring: { art: ["..###..", ".##.##.", "..###.."], small: 3, capital: 2 },
  tilde: { art: [".###.##", "##.###."], small: 3, capital: 1 },
  cedilla: { art: ["...##..", "....##.", "..###.."], below: 12 },
};

const artByte = (line) => {
  let byte = 0;
  for (let column = 0; column < 8; ++column) if (line[column] === "#") byte |= 0x80 >> column;
  return byte;
};

function parseDescription(text) {
  const glyphs = new Map();  // code or name -> 16 row bytes
  const compositions = [];
  let current = null;
  let row = 0;
  for (const raw of text.split("\n")) {
    const line = raw.trimEnd();
    if (line === "" || line.startsWith("#") && !/^[#.]+$/.test(line)) {
      current = null;
      continue;
    }
    let match;
    if ((match = /^([0-9A-F]{2}) = ([0-9A-F]{2}|dotless) (\w+)$/.exec(line))) {
      compositions.push({ code: parseInt(match[1], 16), base: match[2], accent: match[3] });
      current = null;
    } else if ((match = /^([0-9A-F]{2}|dotless) (\d+)$/.exec(line))) {
      const key = match[1] === "dotless" ? "dotless" : parseInt(match[1], 16);
      current = new Uint8Array(rowsPerGlyph);
      glyphs.set(key, current);
      row = Number(match[2]);
    } else if (current && /^[#.]{1,8}$/.test(line)) {
      if (row >= rowsPerGlyph) throw new Error(`glyph art runs past row 15: ${line}`);
      current[row++] = artByte(line);
    } else {
      throw new Error(`glyphs.txt: cannot read "${line}"`);
    }
  }
  return { glyphs, compositions };
}

function compose(glyphs, { base, accent }) {
  const source = glyphs.get(base === "dotless" ? "dotless" : parseInt(base, 16));
  const mark = accents[accent];
  if (!source || !mark) throw new Error(`no glyph ${base} or accent ${accent}`);
  const glyph = Uint8Array.from(source);
  const capital = base !== "dotless" && parseInt(base, 16) < 0x60;
  const first = mark.below ?? (capital ? mark.capital : mark.small) - mark.art.length + 1;
  mark.art.forEach((line, i) => { glyph[first + i] |= artByte(line); });
  return glyph;
}

// Box lines: the weight (0 none, 1 single, 2 double) of the arm going up, down, left and right.
const boxArms = {
  0xb3: [1, 1, 0, 0], 0xb4: [1, 1, 1, 0], 0xb5: [1, 1, 2, 0], 0xb6: [2, 2, 1, 0], 0xb7: [0, 2, 1, 0],
  0xb8: [0, 1, 2, 0], 0xb9: [2, 2, 2, 0], 0xba: [2, 2, 0, 0], 0xbb: [0, 2, 2, 0], 0xbc: [2, 0, 2, 0],
  0xbd: [2, 0, 1, 0], 0xbe: [1, 0, 2, 0], 0xbf: [0, 1, 1, 0], 0xc0: [1, 0, 0, 1], 0xc1: [1, 0, 1, 1],
  0xc2: [0, 1, 1, 1], 0xc3: [1, 1, 0, 1], 0xc4: [0, 0, 1, 1], 0xc5: [1, 1, 1, 1], 0xc6: [1, 1, 0, 2],
  0xc7: [2, 2, 0, 1], 0xc8: [2, 0, 0, 2], 0xc9: [0, 2, 0, 2], 0xca: [2, 0, 2, 2], 0xcb: [0, 2, 2, 2],
  0xcc: [2, 2, 0, 2], 0xcd: [0, 0, 2, 2], 0xce: [2, 2, 2, 2], 0xcf: [1, 0, 2, 2], 0xd0: [2, 0, 1, 1],
  0xd1: [0, 1, 2, 2], 0xd2: [0, 2, 1, 1], 0xd3: [2, 0, 0, 1], 0xd4: [1, 0, 0, 2], 0xd5: [0, 1, 0, 2],
  0xd6: [0, 2, 0, 1], 0xd7: [2, 2, 1, 1], 0xd8: [1, 1, 2, 2], 0xd9: [1, 0, 1, 0], 0xda: [0, 1, 0, 1],
};

// Lines are two pixels thick, which is the same thickness both ways in a cell twice as tall as
// wide. A single line runs through the middle (columns 3-4, rows 7-8); a double one is two lines
// with a gap of two between them (columns 1-2 and 5-6, rows 5-6 and 9-10).
function boxGlyph([up, down, left, right]) {
  const glyph = new Uint8Array(rowsPerGlyph);
  const lit = (x0, x1, y0, y1) => {
    for (let y = y0; y <= y1; ++y) for (let x = x0; x <= x1; ++x) glyph[y] |= 0x80 >> x;
  };
  const vertical = Math.max(up, down);
  const horizontal = Math.max(left, right);
  // Vertical arms: each line runs from the edge to where the horizontal lines let it stop.
  for (const [weight, isUp] of [[up, true], [down, false]]) {
    if (weight === 0) continue;
    if (weight === 1) {
      // Through a double horizontal line it reaches the far line, unless both sides have arms
      // (then it stops at the near one, and the far line runs on unbroken).
      let reach = isUp ? 8 : 7;
      if (horizontal === 2) reach = left && right ? (isUp ? 6 : 9) : isUp ? 10 : 5;
      if (isUp) lit(3, 4, 0, reach); else lit(3, 4, reach, 15);
      continue;
    }
    for (const [x0, side] of [[1, left], [5, right]]) {
      let reach;
      if (horizontal === 0) reach = isUp ? 15 : 0;
      else if (horizontal === 1) reach = isUp ? 8 : 7;
      else reach = side ? (isUp ? 6 : 9) : isUp ? 10 : 5;  // a corner turns on the near line
      if (horizontal === 0) lit(x0, x0 + 1, 0, 15);
      else if (isUp) lit(x0, x0 + 1, 0, reach);
      else lit(x0, x0 + 1, reach, 15);
    }
  }
  for (const [weight, isLeft] of [[left, true], [right, false]]) {
    if (weight === 0) continue;
    if (weight === 1) {
      let reach = isLeft ? 4 : 3;
      if (vertical === 2) reach = up && down ? (isLeft ? 2 : 5) : isLeft ? 6 : 1;
      if (isLeft) lit(0, reach, 7, 8); else lit(reach, 7, 7, 8);
      continue;
    }
    for (const [y0, side] of [[5, up], [9, down]]) {
      let reach;
      if (vertical < 2) reach = isLeft ? 4 : 3;
      else reach = side ? (isLeft ? 2 : 5) : isLeft ? 6 : 1;
      if (isLeft) lit(0, reach, y0, y0 + 1); else lit(reach, 7, y0, y0 + 1);
    }
  }
  return glyph;
}

// Shades repeat every 4 columns and 2 rows, which divide the cell, so they run on across cells.
function shadeGlyph(code) {
  const glyph = new Uint8Array(rowsPerGlyph);
  for (let y = 0; y < rowsPerGlyph; ++y) {
    const light = y % 2 === 0 ? 0x88 : 0x22;   // one pixel in four
    const medium = y % 2 === 0 ? 0xaa : 0x55;  // every other pixel
    glyph[y] = code === 0xb0 ? light : code === 0xb1 ? medium : (~light & 0xff) ;
  }
  return glyph;
}

function blockGlyph(code) {
  const glyph = new Uint8Array(rowsPerGlyph);
  for (let y = 0; y < rowsPerGlyph; ++y) {
    glyph[y] = { 0xdb: 0xff, 0xdc: y >= 8 ? 0xff : 0, 0xdd: 0xf0, 0xde: 0x0f, 0xdf: y < 8 ? 0xff : 0 }[code];
  }
  return glyph;
}

export function buildFont() {
  const { glyphs, compositions } = parseDescription(fs.readFileSync(path.join(here, "glyphs.txt"), "utf8"));
  for (const composition of compositions) glyphs.set(composition.code, compose(glyphs, composition));
  const font = new Uint8Array(256 * rowsPerGlyph);
  for (let code = 0; code < 256; ++code) {
    let glyph = glyphs.get(code);
    if (code >= 0xb0 && code <= 0xb2) glyph = shadeGlyph(code);
    else if (boxArms[code]) glyph = boxGlyph(boxArms[code]);
    else if (code >= 0xdb && code <= 0xdf) glyph = blockGlyph(code);
    if (glyph) font.set(glyph, code * rowsPerGlyph);
  }
  return font;
}

export function readUnicodeTable() {
  const header = fs.readFileSync(path.join(here, "../../src/text/Cp437.h"), "utf8");
  const body = header.slice(header.indexOf("toUnicode = {"), header.indexOf("};", header.indexOf("toUnicode = {")));
  const characters = [...body.matchAll(/U'(\\u([0-9A-Fa-f]{4})|\\(.)|([^\\]))'/g)].map((m) =>
    m[2] ? String.fromCharCode(parseInt(m[2], 16)) : m[3] ?? m[4]);
  if (characters.length !== 256) throw new Error(`Cp437.h: read ${characters.length} characters, not 256`);
  return characters.join("");
}

// The icon: "Z" in bright cyan on blue, drawn with the font at whole-pixel scale.
function iconPng(font, size) {
  const scale = Math.floor(size / 16);
  const left = Math.floor((size - 8 * scale) / 2);
  const top = Math.floor((size - 16 * scale) / 2);
  const pixels = new Uint8Array(size * size * 3);
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const gx = Math.floor((x - left) / scale);
      const gy = Math.floor((y - top) / scale);
      const on = gx >= 0 && gx < 8 && gy >= 0 && gy < 16 && (font[0x5a * 16 + gy] & (0x80 >> gx));
      pixels.set(on ? [0x55, 0xff, 0xff] : [0x00, 0x00, 0xaa], (y * size + x) * 3);
    }
  }
  return encodePng(size, size, pixels);
}

function previewPng(font) {
  const scale = 2;
  const width = 32 * 9 * scale;
  const height = 8 * 17 * scale;
  const pixels = new Uint8Array(width * height * 3).fill(0x40);
  for (let code = 0; code < 256; ++code) {
    const cx = (code % 32) * 9 * scale;
    const cy = Math.floor(code / 32) * 17 * scale;
    for (let y = 0; y < 16 * scale; ++y) {
      for (let x = 0; x < 8 * scale; ++x) {
        const on = font[code * 16 + Math.floor(y / scale)] & (0x80 >> Math.floor(x / scale));
        pixels.fill(on ? 0xff : 0x00, ((cy + y) * width + cx + x) * 3, ((cy + y) * width + cx + x) * 3 + 3);
      }
    }
  }
  return encodePng(width, height, pixels);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const font = buildFont();
  if (process.argv[2] === "--preview") {
    fs.writeFileSync(process.argv[3], previewPng(font));
  } else {
    const out = process.argv[2];
    fs.mkdirSync(out, { recursive: true });
    fs.writeFileSync(path.join(out, "font.js"),
      "// Generated by web/font/make-font.mjs from web/font/glyphs.txt: 256 glyphs, 16 rows each,\n" +
      "// one byte a row, bit 7 the left column.\n" +
      `export const font = Uint8Array.from(atob("${Buffer.from(font).toString("base64")}"), (c) => c.charCodeAt(0));\n` +
      "// The Unicode character of each code page 437 byte.\n" +
      `export const unicodeOf = ${JSON.stringify(readUnicodeTable())};\n`);
    for (const size of [192, 512]) fs.writeFileSync(path.join(out, `icon-${size}.png`), iconPng(font, size));
  }
}
