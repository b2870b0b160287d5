// The page's terminal: xterm.js at 80 x 25 in the VGA palette, shared by the page (app.js) and
// the benchmark's baseline page, which shows recorded output in the very same terminal.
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

export function openTerminal(screenBox) {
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

// The screen's shape: that of the 80 x 25 cells at the starting font size, measured once.
let screenAspect = 0;

// Scales the 80 x 25 screen to the space it has in `screenBox`, keeping its shape. The font size
// does most of it, so glyphs are drawn at their size; since cells are whole pixels, a last small
// stretch (a CSS transform, a few per cent at most) brings the box to the exact shape.
export function fitToWindow(term, screenBox) {
  const element = term.element;
  const screen = element.querySelector(".xterm-screen");
  if (screenAspect === 0 && screen.offsetHeight > 0) screenAspect = screen.offsetWidth / screen.offsetHeight;
  if (screenAspect === 0 || screenBox.clientWidth === 0 || screenBox.clientHeight === 0) return;
  const height = Math.min(screenBox.clientHeight, screenBox.clientWidth / screenAspect);
  const width = height * screenAspect;
  for (let pass = 0; pass < 2; ++pass) {
    const scale = Math.min(width / screen.offsetWidth, height / screen.offsetHeight);
    const size = Math.max(4, Math.floor(term.options.fontSize * scale * 4) / 4);
    if (size === term.options.fontSize) break;
    term.options.fontSize = size;
  }
  element.style.transformOrigin = "center";
  element.style.transform = `scale(${width / screen.offsetWidth}, ${height / screen.offsetHeight})`;
}

// Writes `bytes` and records the write in `trace` (see app.js).
export function traceWrite(term, trace, bytes) {
  const entry = { writtenAt: performance.now(), bytes: Array.from(bytes) };
  trace.push(entry);
  term.write(bytes, () => {
    entry.parsedAt = performance.now();
    requestAnimationFrame(() => {
      entry.paintedAt = performance.now();
    });
  });
}
