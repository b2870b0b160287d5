// Every byte sequence the page's keyboard sends (web/keys.js as built in build/web, with its
// constants.js, and the key row's buttons in index.html) goes through the program's own decoder
// (decodeKey, via tests/web/DecodeKeys.cpp) and must come out, read whole, as the key the page means:
// the PC key with its character and scan code, the quit key, a paste mark, or dropped whole.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import test from "node:test";

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const webDir = process.env.ZORKAT_WEB_DIR ?? path.join(repository, "build/web");
const decoder = process.env.ZORKAT_DECODE_KEYS ?? path.join(repository, "build/default/tests/web/zorkat_decode_keys");
const missing = [path.join(webDir, "keys.js"), path.join(webDir, "constants.js"), decoder].filter((file) => !fs.existsSync(file));
if (missing.length > 0) {
  console.log(`skipped: ${missing.join(", ")} not built (scripts/build-web, and the default build's zorkat_decode_keys)`);
  if (process.env.ZORKAT_KEYS_SKIP_CODE) process.exit(Number(process.env.ZORKAT_KEYS_SKIP_CODE));
}

// What the decoder answers for each sequence, in order.
function decodeAll(sequences) {
  const hex = sequences.map((text) => Buffer.from(text, "utf8").toString("hex")).join("\n");
  return execFileSync(decoder, { input: `${hex}\n`, encoding: "utf8" }).trimEnd().split("\n");
}

// The PC's keys as the program's keyboard queue holds them: the character, the scan code of keys
// without one (the PC BIOS's numbers), the paste marks.
const typed = (character) => `key ${character} 0 0`;
const extended = (scan) => `key 0 ${scan} 0`;
const meant = {
  Enter: typed(13), Escape: typed(27), Backspace: typed(8), Tab: typed(9),
  ArrowUp: extended(72), ArrowDown: extended(80), ArrowRight: extended(77), ArrowLeft: extended(75),
  Home: extended(71), End: extended(79), Insert: extended(82), Delete: extended(83),
  PageUp: extended(73), PageDown: extended(81),
  F1: extended(59), F2: extended(60), F3: extended(61), F4: extended(62), F5: extended(63), F6: extended(64),
  F7: extended(65), F8: extended(66), F9: extended(67), F10: extended(68), F11: extended(133), F12: extended(134),
};
// Ctrl with a key that is not a letter; NUL (Ctrl-@, Ctrl-Space) means nothing to the program.
const meantWithCtrl = { "\\": "break", "[": typed(27), "]": typed(29), "^": typed(30), "_": typed(31), "@": "discard", " ": "discard" };

test("every key web/keys.js sends is the key it means to the program's decoder, read whole", { skip: missing.length > 0 }, async () => {
  // The page's modules, loaded as ES modules (where they stand Node.js would first try CommonJS).
  const modules = fs.mkdtempSync(path.join(os.tmpdir(), "zorkat-keys-"));
  for (const name of ["keys.js", "constants.js"]) fs.copyFileSync(path.join(webDir, name), path.join(modules, name));
  fs.writeFileSync(path.join(modules, "package.json"), '{"type": "module"}\n');
  globalThis.navigator ??= { platform: "" };  // keys.js asks for the platform when it loads
  const keys = await import(pathToFileURL(path.join(modules, "keys.js")).href);
  fs.rmSync(modules, { recursive: true });
  const cases = [];
  const expect = (what, bytes, answer) => cases.push({ what, bytes, answer });
  for (const [name, bytes] of Object.entries(keys.keySequences)) {
    assert.ok(meant[name], `keys.js sends ${name}, which this test does not know`);
    expect(name, bytes, meant[name]);
  }
  assert.deepEqual(Object.keys(meant).filter((name) => !(name in keys.keySequences)), [], "keys.js no longer sends these");
  for (const [key, bytes] of Object.entries(keys.controlPunctuation)) expect(`Ctrl+${key}`, bytes, meantWithCtrl[key]);
  for (let letter = 1; letter <= 26; ++letter) expect(`Ctrl+${String.fromCharCode(96 + letter)}`, String.fromCharCode(letter), typed(letter));
  expect("breakKey", keys.breakKey, "break");
  expect("pasteStart", keys.pasteStart, "key 0 0 1");
  expect("pasteEnd", keys.pasteEnd, "key 0 0 2");
  // Alt with a key goes as Esc and the key, which the program drops whole.
  for (const key of ["a", "Z", "1", "é"]) expect(`Alt+${key}`, `\x1b${key}`, "discard");
  // The key row's buttons (index.html's data-keys, numeric character references).
  const page = fs.readFileSync(path.join(webDir, "index.html"), "utf8");
  const row = [...page.matchAll(/<button[^>]*data-keys="([^"]*)"[^>]*>([^<]*)</g)];
  assert.ok(row.length >= 6, "the key row's buttons");
  const rowMeant = { Esc: typed(27), "↑": extended(72), "↓": extended(80), Tag: typed(32), Enter: typed(13), "⌫": typed(8) };
  for (const [, keysText, label] of row) {
    const bytes = keysText.replace(/&#(\d+);/g, (_, code) => String.fromCharCode(Number(code)));
    expect(`key row ${label}`, bytes, rowMeant[label]);
  }

  const answers = decodeAll(cases.map(({ bytes }) => bytes));
  assert.equal(answers.length, cases.length);
  const wrong = cases.map(({ what, bytes, answer }, at) => {
    const length = Buffer.byteLength(bytes, "utf8");
    const want = `${answer} ${length}`;
    return answers[at] === want ? null : `${what} (${JSON.stringify(bytes)}): decoded "${answers[at]}", meant "${want}"`;
  }).filter(Boolean);
  assert.deepEqual(wrong, []);
});
