// What the screen says, for a screen reader: a live region outside the canvas that speaks what
// changed for a person. On the menu, the highlighted kind and whether it is tagged; elsewhere the
// field the cursor is in (the prompt or question) when the cursor comes to it, then the answer as it
// is typed, once typing pauses. The page adds what happens outside the screen ("ANSI.APP written").
const answerPauseMs = 600;
// Frame lines split a row into fields (a form has two panes side by side).
const frame = /[\u2500-\u257f|\u00a6]/;

// The part of `line` between the frame lines around `column` (1-based).
function fieldAt(line, column) {
  let start = Math.min(column - 1, line.length);
  while (start > 0 && !frame.test(line[start - 1])) --start;
  let end = Math.max(column - 1, start);
  while (end < line.length && !frame.test(line[end])) ++end;
  return line.slice(start, end).trim();
}
const linesKept = 6;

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
    const { screen } = this;
    clearTimeout(this.answerTimer);
    if (menuRow) {
      const text = screen.rowText(menuRow, false).slice(this.menu.firstColumn - 1, this.menu.lastColumn);
      const tagged = text.includes("\u25ba");
      const kind = text.replace(/[\u25ba\u25c4]/g, "").trim();
      const said = `${kind}, ${tagged ? "tagged" : "not tagged"}`;
      if (said !== this.lastSaid) this.say(said);
      this.lineRow = 0;
      return;
    }
    const { row, column } = screen.cursor;
    const line = screen.rowText(row, false);
    if (row !== this.lineRow) {
      // A new question or prompt: the whole line, with anything already typed on it.
      this.lineRow = row;
      this.answerStart = column;
      this.lastAnswer = "";
      const text = fieldAt(line, column);
      if (text) this.say(text);
      return;
    }
    const answer = line.slice(this.answerStart - 1, Math.max(this.answerStart - 1, column - 1)).trimEnd();
    if (answer === this.lastAnswer) return;
    this.answerTimer = setTimeout(() => {
      this.lastAnswer = answer;
      this.say(answer ? `typed: ${answer}` : "answer empty");
    }, answerPauseMs);
  }
}
