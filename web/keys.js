// The keyboard of the page: a hidden text field has the focus and takes every key press and every
// input, so dead keys, compose sequences, input methods, phone keyboards, dictation and pastes all
// work. Keys that are not text become the bytes a terminal sends for them. Text is followed as the
// field holds it: each change of the field's text goes to the program as its net edit, Backspaces
// for what was removed and then what was added, each character as the program folds it into code
// page 437. Characters the program refuses are not sent; the page is told.
import { quitByte } from "./constants.js";

const esc = "\x1b";
// Keys that are not text, as a VT220/xterm terminal sends them.
export const keySequences = {
  Enter: "\r", Escape: esc, Backspace: "\x7f", Tab: "\t",
  ArrowUp: `${esc}[A`, ArrowDown: `${esc}[B`, ArrowRight: `${esc}[C`, ArrowLeft: `${esc}[D`,
  Home: `${esc}[H`, End: `${esc}[F`, Insert: `${esc}[2~`, Delete: `${esc}[3~`,
  PageUp: `${esc}[5~`, PageDown: `${esc}[6~`,
  F1: `${esc}OP`, F2: `${esc}OQ`, F3: `${esc}OR`, F4: `${esc}OS`, F5: `${esc}[15~`, F6: `${esc}[17~`,
  F7: `${esc}[18~`, F8: `${esc}[19~`, F9: `${esc}[20~`, F10: `${esc}[21~`, F11: `${esc}[23~`, F12: `${esc}[24~`,
};
// Ctrl with a key that is not a letter: the control codes of the PC keyboard.
export const controlPunctuation = { "\\": String.fromCharCode(quitByte), "[": esc, "]": "\x1d", "^": "\x1e", "_": "\x1f", "@": "\x00", " ": "\x00" };
export const breakKey = String.fromCharCode(quitByte);  // Ctrl-\, the program's Ctrl-Break
export const pasteStart = `${esc}[200~`;
export const pasteEnd = `${esc}[201~`;
const backspace = "\x7f";

// On Apple keyboards Option (Alt) with a key types a character of its own.
const optionMakesText = /Mac|iPhone|iPad/.test(navigator.platform);

// The keys with which browsers paste (Cmd+V on Apple keyboards is the system's and never reaches
// the keyboard code): left to the browser, which pastes into the field (see "paste").
const pastes = ({ key, ctrlKey, shiftKey, altKey }) =>
  !altKey && ((ctrlKey && key.toLowerCase() === "v") || (shiftKey && !ctrlKey && key === "Insert"));

// Splits `text` into what the program takes, each character as `fold` makes it, and the characters
// it refuses. Line breaks count as Enter and tabs stay themselves (pastes); other control
// characters are dropped without a word.
function foldText(text, fold) {
  let kept = "";
  const lacking = [];
  for (const character of text.replace(/\r\n?/g, "\n")) {
    if (character === "\n") kept += "\r";
    else if (character === "\t") kept += character;
    else if (character < " ") continue;
    else {
      const folded = fold(character);
      if (folded === null) lacking.push(character);
      else kept += folded;
    }
  }
  return { kept, lacking };
}

// What stays in front of the typed text in the field, so that a phone keyboard's Backspace has
// something to delete when the field holds no text (it sends nothing in an empty field): each
// filler character deleted is a Backspace for the program.
const filler = "\u00a0\u00a0";
// Past this length the field starts afresh (the program's lines hold 126 characters).
const longestText = 256;

// Wires `field` to `send(bytes)`. `fold(character)` answers the character the program takes for it
// (one character) or null when the program refuses it; `lacked(characters)` hears of refused
// characters typed; `leave(backwards)` moves the focus to the page's controls and answers whether
// there were any. Answers `forgetText()`, for keys sent to the program by other means (a key row):
// the field's text then no longer belongs to the program's line.
export function attachKeyboard(field, { send, fold, lacked, leave }) {
  let taken = [];     // the characters of the field's text the program has, as folded
  let checked = "";   // the field's text as last checked for refused characters
  let composing = false;
  let forgottenDuringComposition = false;

  // The field's text is replaced by an edit, as typing makes one, rather than by setting its value:
  // Chromium's undo history keeps every text node a new value replaced (up to 1000 of them, one
  // per answer), while an edit keeps the field's one text node. Not while the focus is elsewhere:
  // the edit would need the field's selection, and so the focus.
  let replacing = false;
  const replaceText = (text) => {
    if (field.value !== text) {
      let edited = false;
      if (document.activeElement === field) {
        replacing = true;
        try {
          field.setSelectionRange(0, field.value.length);
          edited = document.execCommand("insertText", false, text);
        } finally {
          replacing = false;
        }
      }
      if (!edited || field.value !== text) field.value = text;
    }
    field.setSelectionRange(text.length, text.length);
  };
  const resetField = () => {
    replaceText(filler);
    taken = [];
    checked = "";
  };
  resetField();
  const forgetText = () => {
    if (composing) forgottenDuringComposition = true;  // the input method's text is left alone
    else resetField();
  };
  const sendKey = (bytes) => {
    forgetText();
    send(bytes);
  };
  const typedText = () => (field.value.startsWith(filler) ? field.value.slice(filler.length) : "");

  // Names the refused characters among those added to the field since it was last checked.
  const checkRefused = (text) => {
    const before = [...checked];
    const now = [...text];
    let common = 0;
    while (common < before.length && common < now.length && before[common] === now[common]) ++common;
    const { lacking } = foldText(now.slice(common).join(""), fold);
    if (lacking.length > 0) lacked(lacking);
    checked = text;
  };

  // The net edit from what the program has of the field's text to what the field holds now.
  const takeInput = () => {
    let text = field.value;
    let fillerErased = 0;
    if (text.startsWith(filler)) {
      text = text.slice(filler.length);
    } else {
      let kept = 0;
      while (kept < filler.length && text[kept] === filler[kept]) ++kept;
      fillerErased = filler.length - kept;
      text = text.slice(kept);
    }
    const now = [];
    for (const character of text) {
      const folded = character >= " " ? fold(character) : null;
      if (folded !== null) now.push(folded);
    }
    let common = 0;
    while (common < taken.length && common < now.length && taken[common] === now[common]) ++common;
    const erased = taken.length - common + fillerErased;
    const added = now.slice(common).join("");
    taken = now;
    if (erased > 0 || added) send(backspace.repeat(erased) + added);
    if (composing) return;
    checkRefused(text);
    // The field keeps only what the program took, so that a Backspace erases what the screen shows.
    const kept = [...text].filter((character) => character >= " " && fold(character) !== null).join("");
    if (forgottenDuringComposition || kept.length > longestText) {
      forgottenDuringComposition = false;
      resetField();
    } else if (fillerErased > 0 || kept !== text) {
      replaceText(filler + kept);
      checked = kept;
    }
  };

  field.addEventListener("keydown", (event) => {
    if (event.isComposing || event.keyCode === 229) return;  // the input method has it
    const { key, ctrlKey, altKey, metaKey, shiftKey } = event;
    if (metaKey || pastes(event)) return;  // the system's own shortcuts; pastes
    // Tab goes to the page's controls (the program has no use for it), when there are any.
    if (key === "Tab" && !ctrlKey && !altKey && leave(shiftKey)) {
      event.preventDefault();
      return;
    }
    // With text in the field the field erases (a word with Ctrl); "input" sends the Backspaces.
    if (key === "Backspace" && !altKey && typedText() !== "") return;
    let bytes = null;
    if (keySequences[key] !== undefined && !(ctrlKey && altKey)) {
      bytes = keySequences[key];
    } else if (ctrlKey && !altKey && key.length === 1) {
      const letter = key.toLowerCase();
      if (letter >= "a" && letter <= "z") bytes = String.fromCharCode(letter.charCodeAt(0) - 96);
      else bytes = controlPunctuation[key] ?? (event.code === "Backslash" ? breakKey : null);
    } else if (altKey && !ctrlKey && [...key].length === 1 && !optionMakesText) {
      bytes = esc + key;  // Alt with a key, as a terminal sends it (the program drops it whole)
    }
    // Anything else that types (letters, AltGr, Option, dead keys) goes into the field: "input".
    if (bytes === null) return;
    event.preventDefault();
    sendKey(bytes);
  });

  field.addEventListener("input", (event) => {
    if (replacing) return;  // the page's own edit
    if (event.isComposing) composing = true;
    takeInput();
  });
  field.addEventListener("compositionstart", () => { composing = true; });
  field.addEventListener("compositionend", () => {
    composing = false;
    takeInput();
  });
  // Enter on a phone keyboard may come as an input of its own, without a key press. Undo and redo
  // (Cmd+Z, the field's menu) are refused: the field's history holds the page's own edits, and
  // undoing one would type text the program is done with, such as the last answer, again.
  field.addEventListener("beforeinput", (event) => {
    if (event.inputType === "historyUndo" || event.inputType === "historyRedo") {
      event.preventDefault();
    } else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
      event.preventDefault();
      sendKey("\r");
    }
  });
  // A paste is marked as one, so that it fills answers but never confirms anything.
  field.addEventListener("paste", (event) => {
    event.preventDefault();
    const { kept, lacking } = foldText(event.clipboardData.getData("text/plain"), fold);
    if (lacking.length > 0) lacked(lacking);
    if (kept) sendKey(pasteStart + kept + pasteEnd);
  });

  // A right click on the screen opens the text field's own menu, with Paste: the field moves under
  // the pointer for it.
  const area = field.parentElement;
  area.addEventListener("mousedown", (event) => {
    if (event.button !== 2) return;
    const box = area.getBoundingClientRect();
    Object.assign(field.style, {
      left: `${event.clientX - box.left - 8}px`, top: `${event.clientY - box.top - 8}px`,
      width: "16px", height: "16px", zIndex: "10",
    });
    event.preventDefault();  // the focus stays in the field
    field.focus({ preventScroll: true });
  });
  area.addEventListener("contextmenu", () => {
    setTimeout(() => Object.assign(field.style, { width: "", height: "", zIndex: "" }), 0);
  });

  return { forgetText };
}
