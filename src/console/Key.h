#pragma once
#include <cstdint>

namespace zorkat {

// The marks a terminal puts around pasted text (bracketed paste). They are not keys: the console
// reads them to tell pasted keys from typed ones.
enum class KeyMark : std::uint8_t { none, pasteStart, pasteEnd };

// One key of the keyboard queue: a character code and the PC scan code of the key. Keys without a
// character (cursor and function keys) have character 0. Ctrl-Break is not a key: it raises the
// keyboard's break request. A paste mark travels in the queue too, with neither character nor scan.
struct Key {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    KeyMark mark = KeyMark::none;
    friend bool operator==(const Key&, const Key&) = default;
};

namespace scan {
inline constexpr std::uint8_t f1 = 59, f10 = 68, home = 71, up = 72, pageUp = 73, left = 75, right = 77, end = 79,
                              down = 80, pageDown = 81, insert = 82, del = 83, f11 = 133, f12 = 134;
}  // namespace scan

}  // namespace zorkat
