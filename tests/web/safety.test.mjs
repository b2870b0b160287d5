// Nothing typed or answered is lost: the focus comes back to the screen, leaving mid-form asks
// first, characters the program cannot take are named, pastes arrive marked as pastes, and a page
// that cannot load says what to do.
import assert from "node:assert/strict";
import { test } from "node:test";
import { pathToFileURL } from "node:url";
import path from "node:path";

import {
  downloaded, downloadsInto, openProgram, startServer, typeKeys, waitFor, waitForRow, waitForTitle, webDir,
} from "./harness.mjs";
import { siteInBrowser } from "./site.mjs";


const site = siteInBrowser();

const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? "");

test("a click anywhere on the page gives the keys back to the screen", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  for (const [x, y] of [[5, 5], [1000, 700], [512, 30]]) {  // margin, corner, the line of help
    await page.evaluate(() => document.activeElement.blur());
    await page.mouse.click(x, y);
    assert.equal(await focusedId(page), "keys", `after a click at ${x}, ${y}`);
  }
  await typeKeys(page, "x");
  await waitForRow(page, 14, "ANSi ARTiST");
  await page.close();
});

test("leaving asks first only while a form is open", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin);
  const asks = () => page.evaluate(() => {
    const event = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  });
  await waitForTitle(page);
  assert.equal(await asks(), false, "on the title");
  await typeKeys(page, "x");
  await waitForRow(page, 14, "ANSi ARTiST");
  assert.equal(await asks(), false, "on the menu");
  await typeKeys(page, " \r");
  await waitForRow(page, 5, "ALiAS");
  assert.equal(await asks(), true, "in a form");
  // The browser's own question comes up when the page is closed, and staying keeps the form.
  const dialogs = [];
  page.on("dialog", async (dialog) => {
    dialogs.push(dialog.type());
    await dialog.dismiss();
  });
  await page.close({ runBeforeUnload: true });
  await waitFor("the question before leaving", () => dialogs.length > 0);
  assert.deepEqual(dialogs, ["beforeunload"]);
  assert.equal(page.isClosed(), false);
  await typeKeys(page, "\x1c");  // broken off: nothing left to lose
  await waitFor("the end", () => page.evaluate(() => window.zorkatPage.exitStatus !== null));
  assert.equal(await asks(), false, "after the end");
  await page.close();
});

test("a character code page 437 lacks is named beside the screen, the rest is typed, Alt-keys are dropped", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  await typeKeys(page, "x \r");
  await waitForRow(page, 5, "ALiAS");
  // As a phone keyboard or an input method delivers text: an input of the field, not a key press.
  // The typographic apostrophe is typed as the plain one; the euro sign and the emoji are refused.
  for (const character of "Z\u2019e\u20acd\u{1F600}") await page.keyboard.sendCharacter(character);
  await waitForRow(page, 5, "ALiAS: Z'ed");
  const notice = await page.$eval("#notice", (element) => element.textContent);
  assert.match(notice, /cannot be typed here/);
  for (const character of ["\u20ac", "\u{1F600}"]) assert.ok(notice.includes(character), notice);
  assert.ok(!notice.includes("\u2019"), notice);
  // Alt with a key is dropped whole, as on a terminal.
  await page.keyboard.down("Alt");
  await page.keyboard.press("KeyQ");
  await page.keyboard.up("Alt");
  await typeKeys(page, "!");
  await waitForRow(page, 5, "ALiAS: Z'ed!");
  await page.close();
});

test("a paste is handed over between the paste markers and fills the answer", async () => {
  const { page } = await openProgram(site.chromium.browser, site.origin, { beforeLoad: () => { window.zorkatSent = []; } });
  await waitForTitle(page);
  await typeKeys(page, "x \r");
  await waitForRow(page, 5, "ALiAS");
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "Zed\u2019\u20ac");
    document.getElementById("keys").dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await waitForRow(page, 5, "ALiAS: Zed'");
  assert.equal((await page.evaluate(() => window.zorkatSent)).at(-1), "\x1b[200~Zed'\x1b[201~");
  assert.match(await page.$eval("#notice", (element) => element.textContent), /^\u20ac cannot be typed here/);
  await page.close();
});

test("a paste never confirms: Y pasted at the review is dropped, Y typed confirms", async () => {
  const folder = await downloadsInto(site.chromium.browser);
  const { page } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  await typeKeys(page, "x \rZed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\r");
  await waitFor("the review", () => page.evaluate(() => window.zorkatPage.rowText(1, false).startsWith("1 ALiAS: Zed")));
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "Y");
    document.getElementById("keys").dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  // Keys are taken in order: N typed after the paste still finds the review's question.
  await typeKeys(page, "N");
  await waitForRow(page, 23, "Change Which Number:");
  assert.equal(await page.evaluate(() => window.zorkatPage.files.size), 0, "a pasted Y wrote the file");
  await typeKeys(page, "0\r");  // names no question: the review comes back
  await waitFor("the review again", () => page.evaluate(() => window.zorkatPage.rowText(1, false).startsWith("1 ALiAS: Zed")));
  await typeKeys(page, "Y");
  assert.equal((await downloaded(folder, "ANSI.APP")).length, 383);
  await page.close();
});

test("opened as a file, the page says how to serve it", async () => {
  const page = await site.chromium.browser.newPage();
  await page.goto(pathToFileURL(path.join(webDir, "index.html")).href);
  const message = await page.$eval("#status", (element) => element.textContent);
  assert.match(message, /must come from a web server.*scripts\/serve-web/);
  assert.equal(await page.$eval("#screen", (element) => element.hidden), true);
  await page.close();
});

test("scripts served with the wrong type get a message naming the right one", async () => {
  const wrong = await startServer({ typeOf: (file) => (file.endsWith(".js") ? "text/plain" : undefined) });
  try {
    const page = await site.chromium.browser.newPage();
    await page.goto(`${wrong.origin}/`);
    const message = await waitFor("the message", () =>
      page.$eval("#status", (element) => (element.className === "problem" ? element.textContent : null)));
    assert.match(message, /could not be loaded.*text\/javascript/);
    await page.close();
  } finally {
    wrong.server.close();
  }
});
