#pragma once
// The console's keys from the Windows console's key event records. Pure: the fields of the record
// come in as plain numbers, so the mapping is the same function, and the same table test, on every
// platform.
#include <cstdint>

#include "Key.h"

namespace zorkat::windows {

// The fields of a KEY_EVENT_RECORD that decide the key.
struct KeyRecord {
    bool keyDown = true;
    std::uint16_t virtualKey = 0;   // wVirtualKeyCode
    std::uint16_t scanCode = 0;     // wVirtualScanCode: the PC keyboard's own scan code
    char16_t character = 0;         // uChar.UnicodeChar, with the keyboard layout applied
    std::uint32_t controlKeys = 0;  // dwControlKeyState
};

// dwControlKeyState bits, with the values Windows gives them.
namespace control {
inline constexpr std::uint32_t rightAlt = 0x0001, leftAlt = 0x0002, rightCtrl = 0x0004, leftCtrl = 0x0008,
                               shift = 0x0010, enhanced = 0x0100;
}  // namespace control

// Virtual-key codes this mapping looks at, with the values Windows gives them.
namespace virtualKey {
inline constexpr std::uint16_t cancel = 0x03, alt = 0x12, pageUp = 0x21, pageDown = 0x22, end = 0x23, home = 0x24,
                               left = 0x25, up = 0x26, right = 0x27, down = 0x28, insert = 0x2D, del = 0x2E, f1 = 0x70,
                               f12 = 0x7B;
}  // namespace virtualKey

struct RecordKey {
    enum class Outcome { key, breakKey, none };
    Outcome outcome = Outcome::none;
    Key key{};
};

// What one record means to the console:
//   key       a character key (its code page 437 code and the PC scan code), or a cursor or
//             function key (character 0 and the PC's extended scan code, whatever modifiers);
//   breakKey  Ctrl-Break;
//   none      a key release, a modifier alone, Alt with a key (the PC has no character for it),
//             or a character that does not fold into code page 437 (Cp437Fold.h).
// A character composed on the numeric keypad with Alt arrives with the release of Alt.
RecordKey keyOfRecord(const KeyRecord& record);

}  // namespace zorkat::windows
