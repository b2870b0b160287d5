#include "KeyRecord.h"

#include <optional>

#include "Cp437Fold.h"

namespace zorkat::windows {

namespace {

using Outcome = RecordKey::Outcome;

constexpr std::uint8_t backspace = 8, del = 0x7F;

RecordKey keyOf(std::uint8_t character, std::uint8_t scanCode) { return {Outcome::key, Key{character, scanCode}}; }
constexpr RecordKey nothing{};

std::optional<std::uint8_t> extendedScanOf(std::uint16_t key) {
    switch (key) {
        case virtualKey::up: return scan::up;
        case virtualKey::down: return scan::down;
        case virtualKey::left: return scan::left;
        case virtualKey::right: return scan::right;
        case virtualKey::home: return scan::home;
        case virtualKey::end: return scan::end;
        case virtualKey::pageUp: return scan::pageUp;
        case virtualKey::pageDown: return scan::pageDown;
        case virtualKey::insert: return scan::insert;
        case virtualKey::del: return scan::del;
        case virtualKey::f12 - 1: return scan::f11;
        case virtualKey::f12: return scan::f12;
        default: break;
    }
    if (key >= virtualKey::f1 && key < virtualKey::f1 + 10)
        return static_cast<std::uint8_t>(scan::f1 + (key - virtualKey::f1));
    return std::nullopt;
}

// ASCII as it is (the control codes Ctrl with a letter types included); anything else folded into
// code page 437, as every edge reads typed text (Ł as L, ’ as ').
std::optional<std::uint8_t> codeOf(char16_t character) {
    if (character == del) return backspace;  // Ctrl-Backspace; the PC's Backspace is 8
    if (character < 0x80) return static_cast<std::uint8_t>(character);
    return cp437::foldFromUnicode(character);
}

RecordKey characterKey(char16_t character, std::uint16_t scanCode) {
    const auto code = codeOf(character);
    if (!code) return nothing;
    return keyOf(*code, static_cast<std::uint8_t>(scanCode & 0xFF));
}

}  // namespace

RecordKey keyOfRecord(const KeyRecord& record) {
    if (!record.keyDown) {
        // Alt+digits on the numeric keypad: the character comes with the release of Alt.
        if (record.virtualKey == virtualKey::alt && record.character != 0) return characterKey(record.character, 0);
        return nothing;
    }
    if (record.virtualKey == virtualKey::cancel) return {Outcome::breakKey, {}};
    const bool alt = (record.controlKeys & (control::leftAlt | control::rightAlt)) != 0;
    const bool ctrl = (record.controlKeys & (control::leftCtrl | control::rightCtrl)) != 0;
    // A key without a character (arrows, Home, F1 to F12, the keypad without Num Lock).
    if (record.character == 0) {
        const auto s = extendedScanOf(record.virtualKey);
        if (!s) return nothing;
        // With Alt held, the keypad (the keys without the enhanced bit) composes a character code.
        const bool keypad = (record.controlKeys & control::enhanced) == 0 && *s >= scan::home && *s <= scan::del;
        if (alt && !ctrl && keypad) return nothing;
        return keyOf(0, *s);
    }
    // AltGr is Ctrl with Alt and types its layout's character; Alt alone types nothing on the PC.
    if (alt && !ctrl) return nothing;
    return characterKey(record.character, record.scanCode);
}

}  // namespace zorkat::windows
