// What the screen says, for a screen reader: a live region outside the canvas that speaks what
// changed for a person. On the menu, the highlighted kind and whether it is tagged, or the kind
// just tagged or untagged; elsewhere the field the cursor is in (the prompt or question) when the
// cursor comes to it, after the lines of text above it when the screen is a plain list (the
// review: each question with its answer), then the answer as it is typed, once typing pauses. The
// page adds what happens outside the screen ("ANSI.APP written").
const answerPauseMs = 600;
// Lines of the pictures: box drawing, and the marks a line fades out with at its ends.
const boxLine = /[\u2500-\u257f\u00a6]/;
const fadedLine = /[|:\u2219\u00b7]/;
// Any picture element: lines, blocks and shades. A screen without them is plain text.
const pictureGlyph = /[\u2500-\u259f]/;

// Whether the glyph at `column` (0-based) of row `row` (1-based) is a frame line of the picture:
// box drawing, or a faded mark standing after a blank (or at the row's start) with a frame glyph
// above or below it in the same column (so a label's own colon never counts).
function isFrame(lines, row, column) {
  const glyph = lines[row - 1][column];
  if (boxLine.test(glyph)) return true;
  if (!fadedLine.test(glyph) || (column > 0 && lines[row - 1][column - 1] !== " ")) return false;
  const framed = (other) => other >= 1 && other <= lines.length &&
    (boxLine.test(lines[other - 1][column]) || fadedLine.test(lines[other - 1][column]));
  return framed(row - 1) || framed(row + 1);
}

// The part of row `row` between the frame lines around `column` (1-based), and of that the text at
// or before the column: a wide gap parts two panes whose frame line the picture left out.
const paneGap = /\s{3,}/g;
function fieldAt(lines, row, column) {
  const line = lines[row - 1];
  let start = Math.min(column - 1, line.length);
  while (start > 0 && !isFrame(lines, row, start - 1)) --start;
  let end = Math.max(column - 1, start);
  while (end < line.length && !isFrame(lines, row, end)) ++end;
  const text = line.slice(start, end);
  let from = 0;
  let to = text.length;
  for (const gap of text.matchAll(paneGap)) {
    if (gap.index + gap[0].length <= column - 1 - start) from = gap.index + gap[0].length;
    else if (to === text.length) to = gap.index;
  }
  return text.slice(from, to).trim();
}

// The rows above `row` that hold text, when they are plain text (no picture): the review's list.
function plainRowsAbove(lines, row) {
  const above = lines.slice(0, row - 1);
  if (above.some((line) => pictureGlyph.test(line))) return null;
  return above.map((line) => line.trim()).filter(Boolean);
}
// Lines kept in the region: a whole review (a line each, added at once) stays there to be read.
const linesKept = 32;

export class Speech {
  constructor(region, screen, menu) {
    this.region = region;
    this.screen = screen;
    this.menu = menu;
    this.lastSaid = "";
    this.lineRow = 0;
    this.answerStart = 0;
    this.answerTimer = 0;
    this.lastAnswer = "";
    this.menuTags = null;  // whether each kind of the menu is tagged, while the menu shows
    this.rowsSaid = [];    // the lines of a plain list already said, and its prompt
  }

  say(text) {
    if (!text) return;
    this.lastSaid = text;
    const line = document.createElement("p");
    line.textContent = text;
    this.region.append(line);
    while (this.region.childElementCount > linesKept) this.region.firstElementChild.remove();
  }

  // `menuRow`: the highlighted row of the menu, or 0 when the menu is not on the screen.
  update(menuRow) {
    const { screen, menu } = this;
    clearTimeout(this.answerTimer);
    if (menuRow) {
      const menuText = (row) => screen.rowText(row, false).slice(menu.firstColumn - 1, menu.lastColumn);
      const tags = [];
      for (let row = menu.firstRow; row <= menu.lastRow; ++row) tags.push(menuText(row).includes("\u25ba"));
      // Space tags the highlighted kind and moves on: the kind just tagged is what is said.
      const changed = this.menuTags ? tags.findIndex((tagged, i) => tagged !== this.menuTags[i]) : -1;
      this.menuTags = tags;
      const row = changed >= 0 ? menu.firstRow + changed : menuRow;
      const kind = menuText(row).replace(/[\u25ba\u25c4]/g, "").trim();
      const said = `${kind}, ${tags[row - menu.firstRow] ? "tagged" : "not tagged"}`;
      if (changed >= 0 || said !== this.lastSaid) this.say(said);
      this.lineRow = 0;
      return;
    }
    this.menuTags = null;
    const { row, column } = screen.cursor;
    if (row !== this.lineRow) {
      // A new question or prompt: the whole field, with anything already typed in it; on a plain
      // list, first the list's lines not said yet.
      const lines = Array.from({ length: 25 }, (_, i) => screen.rowText(i + 1, false));
      this.lineRow = row;
      this.answerStart = column;
      this.lastAnswer = "";
      const listed = plainRowsAbove(lines, row);
      if (listed) {
        let known = 0;
        while (known < listed.length && known < this.rowsSaid.length && listed[known] === this.rowsSaid[known]) ++known;
        for (const line of listed.slice(known)) this.say(line);
        this.rowsSaid = [...listed, lines[row - 1].trim()];
      } else {
        this.rowsSaid = [];
      }
      const text = fieldAt(lines, row, column);
      if (text) this.say(text);
      return;
    }
    const line = screen.rowText(row, false);
    const answer = line.slice(this.answerStart - 1, Math.max(this.answerStart - 1, column - 1)).trimEnd();
    if (answer === this.lastAnswer) return;
    this.answerTimer = setTimeout(() => {
      this.lastAnswer = answer;
      this.say(answer ? `typed: ${answer}` : "answer empty");
    }, answerPauseMs);
  }
}
