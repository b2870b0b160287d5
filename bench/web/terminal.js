// The benchmark's baseline terminal: xterm.js at 80 x 25 in the VGA palette, set up as the page
// set it up before it drew its own screen (the same options; WebGL in software where asked for).
import { Terminal } from "/bench/xterm/xterm/lib/xterm.mjs";

const vgaTheme = {
  black: "#000000", blue: "#0000aa", green: "#00aa00", cyan: "#00aaaa",
  red: "#aa0000", magenta: "#aa00aa", yellow: "#aa5500", white: "#aaaaaa",
  brightBlack: "#555555", brightBlue: "#5555ff", brightGreen: "#55ff55", brightCyan: "#55ffff",
  brightRed: "#ff5555", brightMagenta: "#ff55ff", brightYellow: "#ffff55", brightWhite: "#ffffff",
  background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa", cursorAccent: "#000000",
};

export async function openTerminal(screenBox, { webgl }) {
  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    theme: vgaTheme,
    fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Consolas, "Liberation Mono", Menlo, monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    customGlyphs: true,
    drawBoldTextInBrightColors: false,
    minimumContrastRatio: 1,
    cursorStyle: "underline",
    cursorBlink: true,
  });
  term.open(screenBox);
  if (webgl) {
    const { WebglAddon } = await import("/bench/xterm/addon-webgl/lib/addon-webgl.mjs");
    term.loadAddon(new WebglAddon());
  }
  return term;
}

// Writes `bytes` and records when it was written, parsed, and the animation frame after that.
export function traceWrite(term, trace, bytes) {
  const entry = { writtenAt: performance.now() };
  trace.push(entry);
  term.write(bytes, () => {
    entry.parsedAt = performance.now();
    requestAnimationFrame(() => {
      entry.paintedAt = performance.now();
    });
  });
}
