// Typing as candidates across Europe type: the names of tests/support/european-names.tsv go in as
// answers through dead keys, keys that type a letter of their own (AltGr), input methods' and
// phone keyboards' compositions (per word, edited back, autocorrected) and plain text inputs, all
// through Chromium's own input paths (CDP Input.dispatchKeyEvent, Input.imeSetComposition,
// Input.insertText), and the downloaded ANSI.APP holds each name folded into code page 437 as the
// table says. Pastes come from the keyboard's paste keys and the screen's context menu.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";

import {
  ansiFile, downloaded, downloadsInto, openProgram, repository, typeKeys, waitFor, waitForRow, waitForTitle, webDir,
} from "./harness.mjs";
import { siteInBrowser } from "./site.mjs";

const site = siteInBrowser();

const names = fs.readFileSync(path.join(repository, "tests/support/european-names.tsv"), "utf8")
  .split("\n").filter((line) => line && !line.startsWith("#")).map((line) => line.split("\t"));

// The code page 437 bytes of `text` written as the glyphs' Unicode (the page's font table).
const unicodeOf = [...JSON.parse(/^export const unicodeOf = (.*);$/m.exec(fs.readFileSync(path.join(webDir, "font.js"), "utf8"))[1])];
function cp437(text) {
  return Buffer.from([...text].map((glyph) => {
    const byte = unicodeOf.indexOf(glyph);
    assert.ok(byte >= 0, `${glyph} is a code page 437 glyph`);
    return byte;
  }));
}

// The spacing accent a dead key shows while it waits for its letter, by combining mark.
const deadKeyAccents = {
  "\u0300": "`", "\u0301": "\u00b4", "\u0302": "^", "\u0303": "~", "\u0304": "\u00af", "\u0306": "\u02d8",
  "\u0307": "\u02d9", "\u0308": "\u00a8", "\u030a": "\u02da", "\u030b": "\u02dd", "\u030c": "\u02c7",
  "\u0327": "\u00b8", "\u0328": "\u02db",
};

// How each kind of keyboard delivers text, as Chromium's input paths give it to the page.
class Typist {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }

  key(type, key, code, keyCode, text) {
    return this.cdp.send("Input.dispatchKeyEvent", {
      type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, ...(text ? { text, unmodifiedText: text } : {}),
    });
  }

  // A desktop keyboard: ASCII as key presses; an accented letter with a dead key (the accent is an
  // input method composition until the letter comes); other letters from keys of their own.
  async keys(text) {
    for (const character of text) {
      const [base, mark, ...more] = character.normalize("NFD");
      if (character < "\x7f") {
        await this.page.keyboard.type(character);
      } else if (mark && more.length === 0 && deadKeyAccents[mark] && base < "\x7f") {
        await this.key("rawKeyDown", "Dead", "BracketLeft", 219);
        await this.cdp.send("Input.imeSetComposition", { text: deadKeyAccents[mark], selectionStart: 1, selectionEnd: 1 });
        await this.key("keyUp", "Dead", "BracketLeft", 219);
        await this.key("rawKeyDown", base, `Key${base.toUpperCase()}`, 229);
        await this.cdp.send("Input.insertText", { text: character });
        await this.key("keyUp", base, `Key${base.toUpperCase()}`, base.toUpperCase().charCodeAt(0));
      } else {
        await this.key("keyDown", character, "KeyL", 76, character);  // AltGr+L on a Polish keyboard, and so on
        await this.key("keyUp", character, "KeyL", 76);
      }
    }
  }

  // A phone keyboard: each word composed letter by letter and committed whole, spaces between.
  async phoneWords(text, { editedBack = false } = {}) {
    const words = text.split(" ");
    for (const [i, word] of words.entries()) {
      if (i > 0) await this.cdp.send("Input.insertText", { text: " " });
      const letters = [...word];
      // Edited back: a longer word was composed first ("I’m" before "I") and erased to this one.
      const composed = editedBack ? [...letters, "\u2019", "m"] : letters;
      for (let n = 1; n <= composed.length; ++n) await this.compose(composed.slice(0, n).join(""));
      if (editedBack) for (let n = composed.length - 1; n >= letters.length; --n) await this.compose(composed.slice(0, n).join(""));
      await this.cdp.send("Input.insertText", { text: word });
    }
  }

  compose(text) {
    return this.cdp.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
  }

  // A keyboard's autocorrect: the text typed with its first word misspelt, then that word replaced
  // with the right one (the keyboard selects the word and writes the new one over it).
  async autocorrected(text) {
    const [first, ...rest] = text.split(" ");
    const wrong = `${first.slice(0, -1)}x`;
    const typed = [wrong, ...rest].join(" ");
    for (const character of typed) await this.cdp.send("Input.insertText", { text: character });
    await this.page.evaluate((typedLength, wrongLength) => {
      const field = document.getElementById("keys");
      const start = field.value.length - typedLength;
      field.setSelectionRange(start, start + wrongLength);
    }, typed.length, wrong.length);
    await this.cdp.send("Input.insertText", { text: first });
  }

  // Dictation or a plain input method: one input of text per character.
  async inputs(text) {
    for (const character of text) await this.cdp.send("Input.insertText", { text: character });
  }
}

const ways = ["keys", "phoneWords", "phoneEditedBack", "autocorrected", "inputs"];
async function typeAs(typist, way, text) {
  if (way === "phoneEditedBack") await typist.phoneWords(text, { editedBack: true });
  else await typist[way](text);
}

async function newTypist(page) {
  return new Typist(page, await page.target().createCDPSession());
}

const desktop = { width: 1280, height: 800 };
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

for (const [device, viewport] of [["a desktop", desktop], ["a phone", phone]]) {
  test(`on ${device}, José with a dead acute keeps its s, and a phone's “I’m” edited back to “I” stays I`, async () => {
    const folder = await downloadsInto(site.chromium.browser);
    const { page, problems } = await openProgram(site.chromium.browser, site.origin, { viewport });
    const typist = await newTypist(page);
    await waitForTitle(page);
    await typeKeys(page, "x \r");
    await waitForRow(page, 5, "ALiAS");
    await typist.keys("Jos\u00e9");
    await waitForRow(page, 5, "ALiAS: Jos\u00e9");
    await typeKeys(page, "\r");
    await typist.phoneWords("I", { editedBack: true });
    await typeKeys(page, "\r");
    await typeKeys(page, "\r".repeat(18));
    await waitFor("the review", () => page.evaluate(() => window.zorkatPage.rowText(1, false).startsWith("1 ALiAS:")));
    await typeKeys(page, "Y");
    const file = await downloaded(folder, "ANSI.APP");
    assert.deepEqual(file, ansiFile([Buffer.from([0x4a, 0x6f, 0x73, 0x82]), Buffer.from("I")]));
    assert.deepEqual(problems, []);
    await page.close();
  });
}

test("the table of European names, typed every way, is stored as code page 437 folds it", async () => {
  assert.ok(names.length >= 60, `${names.length} names`);
  const folder = await downloadsInto(site.chromium.browser);
  const { page, problems } = await openProgram(site.chromium.browser, site.origin, { viewport: desktop });
  const typist = await newTypist(page);
  await waitForTitle(page);
  await typeKeys(page, "x");
  await waitForRow(page, 14, "ANSi ARTiST");
  for (let first = 0; first < names.length; first += 20) {
    const round = names.slice(first, first + 20);
    // ANSi tagged (the highlight is on it first, then on the row after it, where Space moved it)
    await typeKeys(page, `${first === 0 ? "" : "\u2191"} \r`);
    await waitForRow(page, 5, "ALiAS");
    for (const [i, [typed]] of round.entries()) {
      await typeAs(typist, ways[(first + i) % ways.length], typed);
      await typeKeys(page, "\r");
    }
    await typeKeys(page, "\r".repeat(20 - round.length));
    await waitFor("the review", () => page.evaluate(() => window.zorkatPage.rowText(1, false).startsWith("1 ALiAS:")));
    await typeKeys(page, "Y");
    const file = await downloaded(folder, "ANSI.APP");
    const expected = ansiFile(round.map(([, stored]) => cp437(stored)));
    const lines = (bytes) => bytes.toString("latin1").split("\r\n");
    assert.deepEqual(lines(file), lines(expected), `names ${first + 1} to ${first + round.length}`);
    fs.rmSync(path.join(folder, "ANSI.APP"));
    await waitForRow(page, 14, "ANSi ARTiST");
  }
  assert.deepEqual(problems, []);
  await page.close();
});

test("a letter typed as it is composed shows at once, and Backspace in the field erases as typed", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin, { viewport: desktop, beforeLoad: () => { window.zorkatSent = []; } });
  const typist = await newTypist(page);
  await waitForTitle(page);
  await typeKeys(page, "x \r");
  await waitForRow(page, 5, "ALiAS");
  const before = (await page.evaluate(() => window.zorkatSent)).length;
  // A dead circumflex shows ^ until its letter comes: the ^ is sent, then erased for the ê.
  await typist.keys("Cr\u00eape");
  await waitForRow(page, 5, "ALiAS: Cr\u00eape");
  await typist.compose("Zo");  // a phone's word, still being composed, is on the screen already
  await waitForRow(page, 5, "ALiAS: Cr\u00eapeZo");
  await typist.compose("Z");
  await typist.cdp.send("Input.insertText", { text: "Z\u0141" });
  await waitForRow(page, 5, "ALiAS: Cr\u00eapeZL");
  await page.keyboard.down("Control");
  await page.keyboard.press("Backspace");  // erases the last word in the field: all of it
  await page.keyboard.up("Control");
  await waitFor("the line erased", async () => !(await page.evaluate(() => window.zorkatPage.rowText(5, false))).includes("Cr"));
  // A paste leaves the field empty; a Backspace then still reaches the line.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "Zoe");
    document.getElementById("keys").dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await page.keyboard.press("Backspace");
  await waitForRow(page, 5, "ALiAS: Zo ");
  // A refused character leaves the field too: the Backspace after it erases the e on the screen.
  await typist.inputs("e\u20ac");
  await waitForRow(page, 5, "ALiAS: Zoe");
  await page.keyboard.press("Backspace");
  await waitForRow(page, 5, "ALiAS: Zo ");
  const sent = (await page.evaluate(() => window.zorkatSent)).slice(before);
  assert.ok(sent.includes("^") && sent.includes("\x7f\u00ea"), JSON.stringify(sent));
  await page.close();
});

test("undo in the field (Cmd+Z, its menu) types no earlier answer again", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin, { viewport: desktop, beforeLoad: () => { window.zorkatSent = []; } });
  const cdp = await page.createCDPSession();
  await waitForTitle(page);
  await typeKeys(page, "x \r");
  await waitForRow(page, 5, "ALiAS");
  await typeKeys(page, "Zed\rJo");
  await waitForRow(page, 6, "ABRiViATiON: Jo");
  const before = (await page.evaluate(() => window.zorkatSent)).length;
  // Undo and redo as a Mac's Cmd+Z and Cmd+Shift+Z bring them, twice each: past "Jo" to where the
  // field was cleared after "Zed".
  for (const [command, shift] of [["undo", 0], ["undo", 0], ["redo", 8], ["redo", 8]]) {
    await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "z", code: "KeyZ", windowsVirtualKeyCode: 90, modifiers: 4 | shift, commands: [command] });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "z", code: "KeyZ", windowsVirtualKeyCode: 90, modifiers: 4 | shift });
  }
  await typeKeys(page, "\r");
  await waitForRow(page, 7, "Real Name");
  assert.deepEqual((await page.evaluate(() => window.zorkatSent)).slice(before), ["\r"]);
  assert.ok((await page.evaluate(() => window.zorkatPage.rowText(6, false))).includes("ABRiViATiON: Jo "));
  await page.close();
});

test("Ctrl+V, Ctrl+Shift+V and Shift+Insert paste the clipboard as a paste; a right click offers the field's Paste", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin, { viewport: desktop, beforeLoad: () => { window.zorkatSent = []; } });
  await site.chromium.browser.defaultBrowserContext().overridePermissions(site.origin, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  await waitForTitle(page);
  await typeKeys(page, "x \r");
  await waitForRow(page, 5, "ALiAS");
  await page.evaluate(() => navigator.clipboard.writeText("Z\u00f8e"));
  const chord = async (...keys) => {
    for (const key of keys) await page.keyboard.down(key);
    for (const key of keys.reverse()) await page.keyboard.up(key);
  };
  await chord("Control", "KeyV");
  await chord("Control", "Shift", "KeyV");
  await chord("Shift", "Insert");
  await waitForRow(page, 5, "ALiAS: ZoeZoeZoe");
  const sent = await page.evaluate(() => window.zorkatSent);
  assert.deepEqual(sent.slice(-3), Array(3).fill("\x1b[200~Zoe\x1b[201~"));
  assert.ok(!sent.includes("\x16") && !sent.includes("\x1b[2~"), JSON.stringify(sent));

  // A right click on the screen lands on the text field, whose menu has Paste.
  const box = await page.$eval("#screen-canvas", (canvas) => {
    const { x, y, width, height } = canvas.getBoundingClientRect();
    return { x, y, width, height };
  });
  await page.evaluate(() => {
    window.contextMenuOn = null;
    document.addEventListener("contextmenu", (event) => { window.contextMenuOn = event.target.id || event.target.tagName; }, { once: true });
  });
  await page.mouse.click(box.x + box.width * 0.3, box.y + box.height * 0.6, { button: "right" });
  assert.equal(await page.evaluate(() => window.contextMenuOn), "keys");
  assert.equal(await page.evaluate(() => document.activeElement.id), "keys");
  await page.close();
});

test("Tab takes keyboard users to the download link and the page's buttons; Esc and Shift+Tab come back", async () => {
  const folder = await downloadsInto(site.chromium.browser);
  const { page } = await openProgram(site.chromium.browser, site.origin, { viewport: desktop, beforeLoad: () => { window.zorkatSent = []; } });
  await waitForTitle(page);
  await typeKeys(page, "x");
  await waitForRow(page, 14, "ANSi ARTiST");
  // Nowhere to go yet: Tab stays with the program, which ignores it.
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "keys");
  await typeKeys(page, " \r\t\tZed\r");
  await waitForRow(page, 5, "ALiAS: Zed");
  await typeKeys(page, "\r".repeat(19));
  await waitFor("the review", () => page.evaluate(() => window.zorkatPage.rowText(1, false).startsWith("1 ALiAS: Zed")));
  await typeKeys(page, "Y");
  await downloaded(folder, "ANSI.APP");
  await waitForRow(page, 14, "ANSi ARTiST");

  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.download), "ANSI.APP");
  // Enter on the link downloads the file again; the program hears nothing of it.
  fs.rmSync(path.join(folder, "ANSI.APP"));
  const sentBefore = (await page.evaluate(() => window.zorkatSent)).length;
  await page.keyboard.press("Enter");
  await downloaded(folder, "ANSI.APP");
  assert.equal((await page.evaluate(() => window.zorkatSent)).length, sentBefore);
  await page.keyboard.press("Escape");
  assert.equal(await page.evaluate(() => document.activeElement.id), "keys");
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");  // from the screen to the last control
  assert.equal(await page.evaluate(() => document.activeElement.download), "ANSI.APP");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  assert.equal(await page.evaluate(() => document.activeElement.id), "keys");
  // The program's own keys work as before: Down moves the highlight (from VGA, where Space left
  // it) and Space tags.
  await typeKeys(page, "\u2193 ");
  await waitForRow(page, 16, "\u25ba");
  await page.close();
});
