// The page around the program: the screen (screen.js), the keyboard (keys.js), the program's
// WebAssembly module (zorkat-app.js, loaded before this script), the written files, and what keeps
// a candidate's work from being lost.
import { menu } from "./constants.js";  // the menu's rows, columns, title centre and highlight
import { unicodeOf } from "./font.js";
import { attachKeyboard, breakKey as breakBytes } from "./keys.js";
import { Screen, cellWidthFor, columns, rows } from "./screen.js";
import { Speech } from "./speech.js";

const screenBox = document.getElementById("screen");
const canvas = document.getElementById("screen-canvas");
const readerBox = document.getElementById("reader");
const readerCanvas = document.getElementById("reader-canvas");
const breakKey = document.getElementById("break-key");
const field = document.getElementById("keys");
const notice = document.getElementById("notice");
const keyRow = document.getElementById("key-row");
const statusLine = document.getElementById("status");
const fileSection = document.getElementById("files");
const fileList = document.getElementById("file-list");
// Benchmarks may set window.zorkatTrace to an array before the page loads: each hand-over from the
// program is then recorded with the bottom rows' text, when it came and the animation frame after.
const trace = Array.isArray(window.zorkatTrace) ? window.zorkatTrace : null;

// Text on the screen should be at least this high (CSS pixels, a cell's height) to be read on a
// phone; below it the phone view shows what is to be read at that size or larger.
const readableCellHeight = 12;

function showProblem(text) {
  statusLine.textContent = text;
  statusLine.className = "problem";
}

// The PC speaker's beep, where the browser lets the page make a sound.
let audio = null;
function beep() {
  try {
    audio ??= new AudioContext();
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.type = "square";
    tone.frequency.value = 800;
    volume.gain.value = 0.05;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
  } catch {
    // no sound
  }
}

const screen = new Screen(canvas);
const speech = new Speech(document.getElementById("speech"), screen, menu);

// Each written file: offered as a download at once, and listed with a link to download it again.
const files = new Map();
function offerFile(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  let entry = files.get(name);
  if (entry) {
    URL.revokeObjectURL(entry.link.href); // written again: the newer file replaces the older
  } else {
    const item = document.createElement("li");
    const link = document.createElement("a");
    const size = document.createElement("span");
    item.append(link, " ", size);
    fileList.append(item);
    entry = { link, size };
    files.set(name, entry);
  }
  entry.link.href = url;
  entry.link.download = name;
  entry.link.textContent = name;
  entry.size.textContent = `(${bytes.length} bytes)`;
  entry.bytes = bytes;
  fileSection.hidden = false;
  entry.link.click();
  speech.say(`${name} written`);
}

// Where the program is: the title until the menu first shows, then the menu or a form, then ended.
const progress = { menuSeen: false, onMenu: false, ended: false };
// The highlighted row of the menu, or 0 when the menu is not on the screen.
function highlightedMenuRow() {
  let found = 0;
  for (let row = menu.firstRow; row <= menu.lastRow; ++row) {
    if (screen.cells[2 * ((row - 1) * columns + menu.titleColumn - 1) + 1] !== menu.highlight) continue;
    if (found) return 0;  // not the menu: it has one highlight
    found = row;
  }
  return found;
}
const formOpen = () => progress.menuSeen && !progress.onMenu && !progress.ended;

// Leaving mid-form would lose every answer: the browser asks first. Not on the title, the menu or
// after the end, where nothing is lost.
window.addEventListener("beforeunload", (event) => {
  if (!formOpen()) return;
  event.preventDefault();
  event.returnValue = "";
});

// Moves `element` (positioned relative) by less than a device pixel so that its pixels land on
// the device's own. A layout offset, not a transform: the browser rounds a box's place to device
// pixels when it paints, and a fractional transform on top of that resamples the pixels.
function alignToDevicePixels(element, scale) {
  element.style.left = "";
  element.style.top = "";
  const box = element.getBoundingClientRect();
  const dx = (Math.round(box.left * scale) - box.left * scale) / scale;
  const dy = (Math.round(box.top * scale) - box.top * scale) / scale;
  if (dx) element.style.left = `${dx}px`;
  if (dy) element.style.top = `${dy}px`;
}

// The phone view: where the screen's text is too small to read, the part of the screen the
// candidate must read now is shown again under it, at least readableCellHeight high: the menu's
// rows; at the review, its rows; otherwise the text block the cursor is in (the question with its
// box, the title's prompt). The parts are found on the screen, so every kind's form is shown the
// same way. It follows each change and keeps the cursor in sight, scrolling where the part is
// larger than the room left.
const reader = screen.addPicture(readerCanvas);
const readerGap = 4;  // CSS pixels between the map and the view
const readerLeastRows = 6;  // the room the map leaves the view: six rows at the least readable size
const formBlockRows = 4;  // rows of the cursor's block at most above and below the cursor's row
const blankIn = (row, left, right) => screen.rowText(row, false).slice(left - 1, right).trim() === "";
// The review numbers its rows from the top: "1 ALiAS: Zed", "2 ABBREViATiON: ZD", ...
const reviewShown = () => [1, 2, 3].every((row) => screen.rowText(row, false).startsWith(`${row} `));

function readerArea() {
  if (highlightedMenuRow()) return { top: menu.firstRow, bottom: menu.lastRow, left: menu.firstColumn, right: menu.lastColumn };
  const { row, column } = screen.cursor;
  if (reviewShown()) {
    let bottom = rows;
    while (bottom > row && blankIn(bottom, 1, columns)) --bottom;
    let right = 1;
    for (let r = 1; r <= bottom; ++r) right = Math.max(right, screen.rowText(r, false).trimEnd().length);
    return { top: 1, bottom, left: 1, right: Math.max(right, column) };
  }
  // Back from the cursor over the prompt's words (single blanks between them) to where two blanks
  // stand; from the cell before it (a box's edge), the half of the screen's width.
  const line = screen.rowText(row, false);
  let start = Math.min(column - 1, columns - 1);
  while (start > 1 && !(line[start - 1] === " " && line[start - 2] === " ")) --start;
  const width = columns / 2;
  let left = Math.max(1, start);
  if (column + 1 > left + width - 1) left = column + 2 - width;
  left = Math.max(1, Math.min(left, columns - width + 1));
  const right = left + width - 1;
  let top = row;
  let bottom = row;
  while (top > 1 && row - top < formBlockRows && !blankIn(top - 1, left, right)) --top;
  while (bottom < rows && bottom - row < formBlockRows && !blankIn(bottom + 1, left, right)) ++bottom;
  return { top, bottom, left, right };
}

function fitReader() {
  if (readerBox.hidden || !screen.painted) return;
  const scale = window.devicePixelRatio || 1;
  const area = readerArea();
  const room = Math.max(0, screenBox.clientHeight - canvas.getBoundingClientRect().height - readerGap);
  const smallest = Math.ceil((readableCellHeight * scale) / 2);
  const cellWidth = Math.max(smallest, cellWidthFor(Math.floor(screenBox.clientWidth * scale), Math.floor(room * scale),
    area.bottom - area.top + 1, area.right - area.left + 1));
  reader.show(area, cellWidth, scale);
  readerBox.style.maxHeight = `${room}px`;
  alignToDevicePixels(readerBox, scale);
  reader.moved();
  // The cursor in sight.
  const { row, column } = screen.cursor;
  if (row < area.top || row > area.bottom || column < area.left || column > area.right) return;
  const cellTop = ((row - area.top) * reader.cellHeight) / scale;
  const cellBottom = cellTop + reader.cellHeight / scale;
  if (cellTop < readerBox.scrollTop) readerBox.scrollTop = cellTop;
  else if (cellBottom > readerBox.scrollTop + readerBox.clientHeight) readerBox.scrollTop = cellBottom - readerBox.clientHeight;
  const cellLeft = ((column - area.left) * reader.cellWidth) / scale;
  const cellRight = cellLeft + reader.cellWidth / scale;
  if (cellLeft < readerBox.scrollLeft) readerBox.scrollLeft = cellLeft;
  else if (cellRight > readerBox.scrollLeft + readerBox.clientWidth) readerBox.scrollLeft = cellRight - readerBox.clientWidth;
}
screen.onChange(fitReader);

// A soft keyboard that covers the page without making it shorter (only the visual viewport
// shrinks, as in Safari): the page is laid out in the part still visible, so the view of the
// answer being typed is not under the keyboard. Not when the page is pinch-zoomed.
function fitVisibleArea() {
  const view = window.visualViewport;
  // (The root's clientHeight is the layout viewport's height, which a covering keyboard leaves.)
  const covered = view && Math.abs(view.scale - 1) < 0.01 && document.documentElement.clientHeight - view.height >= 1;
  document.body.style.height = covered ? `${view.height}px` : "";
  document.body.style.position = covered ? "relative" : "";
  document.body.style.top = covered && view.offsetTop ? `${view.offsetTop}px` : "";
}
window.visualViewport?.addEventListener("resize", fitVisibleArea);
window.visualViewport?.addEventListener("scroll", fitVisibleArea);

function fitScreen() {
  const scale = window.devicePixelRatio || 1;
  const width = screenBox.clientWidth;
  const height = screenBox.clientHeight;
  if (width === 0 || height === 0) return;
  const deviceWidth = Math.floor(width * scale);
  let cellWidth = cellWidthFor(deviceWidth, Math.floor(height * scale), rows);
  const readerShown = (2 * cellWidth) / scale < readableCellHeight;
  // With the phone view the screen stays whole above it as its map, leaving the view room for
  // a few rows at least.
  if (readerShown) {
    const viewRoom = readerLeastRows * readableCellHeight + readerGap;
    cellWidth = cellWidthFor(deviceWidth, Math.floor(Math.max(height / 3, height - viewRoom) * scale), rows);
  }
  screen.fit(cellWidth, scale);
  readerBox.hidden = !readerShown;
  alignToDevicePixels(canvas, scale);
  screen.moved();
  fitReader();
}

// The keyboard: bytes of one input event a piece wait here until the program takes them.
const typing = [];
let wake = null;
const encoder = new TextEncoder();
// Tests may set window.zorkatSent to an array before the page loads: every piece of typing sent to
// the program is recorded there as text.
const sentTrace = Array.isArray(window.zorkatSent) ? window.zorkatSent : null;
let keyboard = null;
function send(text, fromField = false) {
  if (progress.ended) return;
  if (!fromField) keyboard?.forgetText();  // a key row's key or a tap: the field's text is done with
  sentTrace?.push(text);
  typing.push(encoder.encode(text));
  if (wake) wake();
}
// Characters code page 437 lacks are named beside the screen for a few seconds (those typed
// meanwhile join them).
let noticeTimer = 0;
const lacking = new Set();
function lacked(characters) {
  for (const character of characters) lacking.add(character);
  notice.textContent = `${[...lacking].join(" ")} cannot be typed here`;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => {
    notice.textContent = "";
    lacking.clear();
  }, 4000);
}
// The program folds typed characters into code page 437 (one table for every edge, in the module):
// the character it takes for `character`, or null when it refuses it. Control codes are keys, not
// text.
const foldWith = (module) => (character) => {
  const byte = module._zorkat_fold_character(character.codePointAt(0));
  return byte >= 0x20 && byte !== 0x7f ? unicodeOf[byte] : null;
};

// Keyboard users get out of the screen with Tab (Shift+Tab from the end) to the page's links and
// buttons, and back with Esc or Shift+Tab; when there are none, Tab stays with the program.
function pageControls() {
  return [...document.querySelectorAll("a[href], button:not([disabled])")].filter((control) =>
    control.getClientRects().length > 0 && !control.closest("[hidden]"));
}
function leaveScreen(backwards) {
  const controls = pageControls();
  if (controls.length === 0) return false;
  (backwards ? controls.at(-1) : controls[0]).focus();
  return true;
}
document.addEventListener("keydown", (event) => {
  if (event.key !== "Escape" || progress.ended || !event.target.closest?.("a, button")) return;
  event.preventDefault();
  field.focus({ preventScroll: true });
});
const attachKeys = (module) => {
  keyboard = attachKeyboard(field, { send: (text) => send(text, true), fold: foldWith(module), lacked, leave: leaveScreen });
};

// A tap on a kind of the menu, on the screen or in the phone view, moves the highlight there with
// as many Up or Down keys.
function tapOn(picture, event) {
  const row = highlightedMenuRow();
  const cell = picture.cellAt(event.clientX, event.clientY);
  if (!row || !cell || cell.row < menu.firstRow || cell.row > menu.lastRow) return;
  const steps = cell.row - row;
  if (steps !== 0) send((steps > 0 ? "\x1b[B" : "\x1b[A").repeat(Math.abs(steps)));
}
canvas.addEventListener("click", (event) => tapOn(screen.picture, event));
readerCanvas.addEventListener("click", (event) => tapOn(reader, event));

// The on-screen Break, a finger's width from Backspace, asks first: the first tap turns it into
// "Sure?" for a few seconds, and only a second tap then breaks off. (Ctrl-\\ from a keyboard
// breaks at once.)
const breakConfirmMs = 4000;
let breakArmed = 0;
function breakTapped() {
  if (breakArmed) {
    disarmBreak();
    send(breakBytes);
    return;
  }
  breakKey.textContent = "Sure?";
  breakKey.setAttribute("aria-label", "Break off: tap again to confirm");
  breakKey.classList.add("armed");
  statusLine.textContent = "Tap Sure? to break off the program: forms not yet written are lost.";
  breakArmed = setTimeout(disarmBreak, breakConfirmMs);
}
function disarmBreak() {
  clearTimeout(breakArmed);
  breakArmed = 0;
  breakKey.textContent = "Break";
  breakKey.removeAttribute("aria-label");
  breakKey.classList.remove("armed");
  if (!progress.ended) statusLine.textContent = "";
}

// The key row sends what the keyboard's key would, and leaves the focus (and a phone's keyboard)
// where it was.
keyRow.addEventListener("pointerdown", (event) => event.preventDefault());
keyRow.addEventListener("click", (event) => {
  const button = event.target.closest("button");
  if (!button) return;
  if (button === breakKey) breakTapped();
  else send(button.dataset.keys);
  if (!progress.ended) field.focus({ preventScroll: true });
});

// Keys always reach the program: any click or tap on the page (not on a link or button) gives
// the focus back to the screen's keyboard.
document.addEventListener("click", (event) => {
  if (progress.ended || event.target.closest("a, button")) return;
  field.focus({ preventScroll: true });
});

// Keeps the hidden field at the cursor, so an input method's window opens beside it.
screen.onChange(() => {
  const box = canvas.getBoundingClientRect();
  const area = screenBox.getBoundingClientRect();
  field.style.left = `${box.left - area.left + ((screen.cursor.column - 1) * box.width) / columns}px`;
  field.style.top = `${box.top - area.top + ((screen.cursor.row - 1) * box.height) / rows}px`;
  const row = highlightedMenuRow();
  progress.onMenu = row !== 0;
  if (row) progress.menuSeen = true;
  speech.update(row);
  if (trace) {
    const entry = { appliedAt: performance.now(), text: screen.rowText(24, false) };
    trace.push(entry);
    requestAnimationFrame(() => { entry.paintedAt = performance.now(); });
  }
});

function ended(status, stdoutBytes) {
  progress.ended = true;
  screen.hideCursor();
  const text = new TextDecoder("latin1").decode(stdoutBytes).trim();
  statusLine.textContent =
    status === 0 ? "The program has ended." :
    status === 255 ? "The program was broken off." :
    `The program stopped: ${text || `exit status ${status}`}`;
  statusLine.className = status === 0 || status === 255 ? "" : "problem";
  const again = document.createElement("button");
  again.textContent = "Start again";
  again.addEventListener("click", () => location.reload());
  statusLine.append(" ", again);
  again.focus();
  window.zorkatPage.exitStatus = status;
}

function start() {
  if (typeof window.createZorkatApp !== "function") {
    showProblem("The program could not be loaded (zorkat-app.js). Please reload the page.");
    return;
  }
  fitScreen();
  // The window, the page around the screen (the file list appearing) or the pixel ratio changed.
  new ResizeObserver(fitScreen).observe(screenBox);
  window.addEventListener("resize", fitScreen);

  const page = {
    showCells: (changes, column, row) => screen.apply(changes, column, row),
    bell: beep,
    typingLength: () => (typing.length > 0 ? typing[0].length : -1),
    takeTyping: () => typing.shift(),
    waitForTyping() {
      if (typing.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        wake = () => {
          wake = null;
          resolve();
        };
      });
    },
    offerFile,
    ended,
  };
  window.zorkatPage = { screen, files, exitStatus: null, progress, rowText: (row, asShown) => screen.rowText(row, asShown) };
  window.zorkatPage.reader = reader;  // the phone view's picture, for the tests

  statusLine.textContent = "";
  field.focus({ preventScroll: true });
  // The module compiled by index.html from the start, instantiated with what the program needs.
  const instantiateWasm = (imports, done) => {
    window.zorkatModule
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
      .catch((error) => showProblem(`The program could not start: ${error}. Please reload the page.`));
    return {};
  };
  // The keyboard starts with the module, which folds what it types.
  window.createZorkatApp({ page, instantiateWasm, onRuntimeInitialized() { attachKeys(this); } }).catch((error) => {
    showProblem(`The program could not start: ${error}. Please reload the page.`);
  });
}

if (typeof WebAssembly === "object" && location.protocol !== "file:") start();

// Installed on a phone's home screen and reloaded without a network: the static files come from
// the service worker's cache.
if ("serviceWorker" in navigator && location.protocol !== "file:") {
  navigator.serviceWorker.register("sw.js").catch(() => {
    // the page works without it, only not offline
  });
}
