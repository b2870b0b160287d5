// The keyboard of the page: a hidden text field takes every key press and every input, so phone
// keyboards, input methods, dictation and pastes all work, and each is turned into the bytes a
// terminal sends for it. Characters that code page 437 lacks are not sent; the page is told.
import { unicodeOf } from "./font.js";

const esc = "\x1b";
// Keys that are not text, as a VT220/xterm terminal sends them.
const keySequences = {
  Enter: "\r", Escape: esc, Backspace: "\x7f", Tab: "\t",
  ArrowUp: `${esc}[A`, ArrowDown: `${esc}[B`, ArrowRight: `${esc}[C`, ArrowLeft: `${esc}[D`,
  Home: `${esc}[H`, End: `${esc}[F`, Insert: `${esc}[2~`, Delete: `${esc}[3~`,
  PageUp: `${esc}[5~`, PageDown: `${esc}[6~`,
  F1: `${esc}OP`, F2: `${esc}OQ`, F3: `${esc}OR`, F4: `${esc}OS`, F5: `${esc}[15~`, F6: `${esc}[17~`,
  F7: `${esc}[18~`, F8: `${esc}[19~`, F9: `${esc}[20~`, F10: `${esc}[21~`, F11: `${esc}[23~`, F12: `${esc}[24~`,
};
// Ctrl with a key that is not a letter: the control codes of the PC keyboard.
const controlPunctuation = { "\\": "\x1c", "[": esc, "]": "\x1d", "^": "\x1e", "_": "\x1f", "@": "\x00", " ": "\x00" };
export const breakKey = "\x1c";  // Ctrl-\, the program's Ctrl-Break
export const pasteStart = `${esc}[200~`;
export const pasteEnd = `${esc}[201~`;

const typable = new Set(unicodeOf);
// On Apple keyboards Option (Alt) with a key types a character of its own.
const optionMakesText = /Mac|iPhone|iPad/.test(navigator.platform);

// Splits `text` into what can be typed and the characters code page 437 lacks.
export function typableText(text) {
  let kept = "";
  const lacking = [];
  for (const character of text) {
    if (character === "\r" || character === "\t" || typable.has(character)) kept += character;
    else if (character === "\n") kept += "\r";
    else lacking.push(character);
  }
  return { kept, lacking };
}

// What stays in the field between inputs, so that a phone keyboard's Backspace has something to
// delete (it sends nothing at all in an empty field).
const filler = "\u00a0\u00a0";

// Wires `field` to `send(bytes)`; `lacked(characters)` hears of characters that cannot be typed.
export function attachKeyboard(field, send, lacked) {
  let sent = filler;  // what the field held after the last input that was sent
  let composing = false;

  const sendText = (text) => {
    const { kept, lacking } = typableText(text);
    if (lacking.length > 0) lacked(lacking);
    if (kept) send(kept);
  };
  const resetField = () => {
    field.value = filler;
    field.setSelectionRange(filler.length, filler.length);
    sent = filler;
  };
  resetField();

  field.addEventListener("keydown", (event) => {
    if (event.isComposing || event.keyCode === 229) return;  // the input method has it
    const { key, ctrlKey, altKey, metaKey } = event;
    if (metaKey) return;  // the system's own shortcuts
    let bytes = null;
    if (keySequences[key] !== undefined && !(ctrlKey && altKey)) {
      bytes = keySequences[key];
    } else if (ctrlKey && !altKey && key.length === 1) {
      const letter = key.toLowerCase();
      if (letter >= "a" && letter <= "z") bytes = String.fromCharCode(letter.charCodeAt(0) - 96);
      else bytes = controlPunctuation[key] ?? (event.code === "Backslash" ? breakKey : null);
    } else if (altKey && !ctrlKey && [...key].length === 1 && !optionMakesText) {
      bytes = esc + key;  // Alt with a key, as a terminal sends it (the program drops it whole)
    } else if ([...key].length === 1 && (!ctrlKey || altKey)) {
      // Text (AltGr counts as Ctrl with Alt): sent as typed.
      event.preventDefault();
      sendText(key);
      return;
    }
    if (bytes === null) return;
    event.preventDefault();
    send(bytes);
  });

  // Everything else arrives as a change of the field's text: what was deleted since the last input
  // goes out as Backspaces, what was added as typed text (an autocorrected word is its letters
  // erased and the new word typed).
  const takeInput = () => {
    const value = field.value;
    let common = 0;
    while (common < sent.length && common < value.length && sent[common] === value[common]) ++common;
    const erased = [...sent.slice(common)].length;
    if (erased > 0) send("\x7f".repeat(erased));
    const added = value.slice(common);
    if (added) sendText(added);
    sent = value;
    if (!composing) resetField();
  };
  field.addEventListener("input", takeInput);
  field.addEventListener("compositionstart", () => { composing = true; });
  field.addEventListener("compositionend", () => {
    composing = false;
    takeInput();
  });
  // Enter on a phone keyboard may come as an input of its own, without a key press.
  field.addEventListener("beforeinput", (event) => {
    if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
      event.preventDefault();
      send("\r");
    }
  });
  // A paste is marked as one, so that it fills answers but never confirms anything.
  field.addEventListener("paste", (event) => {
    event.preventDefault();
    const { kept, lacking } = typableText(event.clipboardData.getData("text/plain").replace(/\r\n?/g, "\n"));
    if (lacking.length > 0) lacked(lacking);
    if (kept) send(pasteStart + kept + pasteEnd);
  });
}
