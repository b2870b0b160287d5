// The page around the program: an 80 x 25 xterm.js terminal in the VGA palette, the program's
// WebAssembly module (zorkat-app.js, loaded before this script) and the list of written files.
import { Terminal } from "./xterm.mjs";
import { WebglAddon } from "./addon-webgl.mjs";

const columns = 80;
const rows = 25;

// The PC's sixteen text colours. The program sends them as 24-bit colour; the theme makes the
// terminal's own colours (the default background, the cursor) match.
const vgaTheme = {
  black: "#000000", blue: "#0000aa", green: "#00aa00", cyan: "#00aaaa",
  red: "#aa0000", magenta: "#aa00aa", yellow: "#aa5500", white: "#aaaaaa",
  brightBlack: "#555555", brightBlue: "#5555ff", brightGreen: "#55ff55", brightCyan: "#55ffff",
  brightRed: "#ff5555", brightMagenta: "#ff55ff", brightYellow: "#ffff55", brightWhite: "#ffffff",
  background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa", cursorAccent: "#000000",
};

const screenBox = document.getElementById("screen");
const statusLine = document.getElementById("status");
const fileSection = document.getElementById("files");
const fileList = document.getElementById("file-list");

// Tests and benchmarks may set window.zorkatTrace to an array before the page loads: each batch
// of output then records when the terminal had parsed it.
const trace = Array.isArray(window.zorkatTrace) ? window.zorkatTrace : null;

function showProblem(text) {
  statusLine.textContent = text;
  statusLine.className = "problem";
}

function openTerminal() {
  const term = new Terminal({
    cols: columns,
    rows,
    scrollback: 0,
    theme: vgaTheme,
    fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Consolas, "Liberation Mono", Menlo, monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    customGlyphs: true, // block and shade characters drawn by the terminal: no seams in the art
    drawBoldTextInBrightColors: false,
    minimumContrastRatio: 1,
    cursorStyle: "underline",
    cursorBlink: true,
  });
  term.open(screenBox);
  // Only the WebGL renderer draws the block characters itself; without WebGL the DOM renderer
  // takes them from the font.
  try {
    const webgl = new WebglAddon();
    webgl.onContextLoss(() => webgl.dispose());
    term.loadAddon(webgl);
  } catch {
    // the DOM renderer stays
  }
  return term;
}

// Scales the 80 x 25 screen to the space it has, keeping its shape: the font size is what scales.
function fitToWindow(term) {
  const screenElement = term.element.querySelector(".xterm-screen");
  for (let pass = 0; pass < 2; ++pass) {
    const width = screenElement.offsetWidth;
    const height = screenElement.offsetHeight;
    if (width === 0 || height === 0) return;
    const scale = Math.min(screenBox.clientWidth / width, screenBox.clientHeight / height);
    const size = Math.max(6, Math.floor(term.options.fontSize * scale * 4) / 4);
    if (size === term.options.fontSize) return;
    term.options.fontSize = size;
  }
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
}

function start() {
  if (typeof window.createZorkatApp !== "function") {
    showProblem("The program could not be loaded (zorkat-app.js). Please reload the page.");
    return;
  }
  const term = openTerminal();
  fitToWindow(term);
  window.addEventListener("resize", () => fitToWindow(term));

  // Typing waits here, one input event a piece, until the program takes it.
  const typing = [];
  let wake = null;
  let ended = false;
  const encoder = new TextEncoder();
  term.onData((data) => {
    if (ended) return;
    typing.push(encoder.encode(data));
    if (wake) wake();
  });

  const page = {
    show(bytes) {
      if (trace) {
        term.write(bytes, () => trace.push({ parsedAt: performance.now(), length: bytes.length }));
      } else {
        term.write(bytes);
      }
    },
    bell: beep,
    typingLength: () => (typing.length > 0 ? typing[0].length : -1),
    takeTyping: () => typing.shift(),
    waitForTyping(timeoutMs) {
      if (typing.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        let timer = 0;
        wake = () => {
          wake = null;
          clearTimeout(timer);
          resolve();
        };
        if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
      });
    },
    offerFile,
    ended(status, stdoutBytes) {
      ended = true;
      term.options.disableStdin = true;
      term.options.cursorBlink = false;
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
    },
  };
  window.zorkatPage = { term, files, exitStatus: null };

  statusLine.textContent = "";
  term.focus();
  window.createZorkatApp({ page }).catch((error) => {
    showProblem(`The program could not start: ${error}. Please reload the page.`);
  });
}

if (typeof WebAssembly === "object") start();
