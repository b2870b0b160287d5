// The page around the program: an 80 x 25 xterm.js terminal in the VGA palette, the program's
// WebAssembly module (zorkat-app.js, loaded before this script) and the list of written files.
import { fitToWindow, openTerminal, traceWrite } from "./terminal.js";

const screenBox = document.getElementById("screen");
const statusLine = document.getElementById("status");
const fileSection = document.getElementById("files");
const fileList = document.getElementById("file-list");

// Tests and benchmarks may set window.zorkatTrace to an array before the page loads: each batch
// of output is then recorded with its bytes, when it was written, when the terminal had parsed it
// and when the frame after that began.
const trace = Array.isArray(window.zorkatTrace) ? window.zorkatTrace : null;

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
  const term = openTerminal(screenBox);
  fitToWindow(term, screenBox);
  // The window, or the page around the screen (the file list appearing), changed its space.
  new ResizeObserver(() => fitToWindow(term, screenBox)).observe(screenBox);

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
      if (trace) traceWrite(term, trace, bytes);
      else term.write(bytes);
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
      term.write("\x1b[?25l");  // no cursor once nothing more can be typed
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
