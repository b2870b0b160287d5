#pragma once
// Every escape sequence the program reads as a key, and the key it becomes. The decoder reads this
// table and names no sequence of its own: to understand a new terminal's key, add its row here.
//
// Before the look-up the decoder takes off what a terminal adds to a key:
//   - Shift, Ctrl and Alt parameters: xterm's Ctrl-Up `ESC [ 1 ; 5 A` is looked up as `ESC [ A`,
//     `ESC O 2 Q` as `ESC O Q`, Ctrl-Delete `ESC [ 3 ; 5 ~` as `ESC [ 3 ~`;
//   - rxvt's Ctrl variant of a numbered key: `ESC [ 5 ^` is looked up as `ESC [ 5 ~`.
// rxvt's modified cursor keys (`ESC [ a`, `ESC O a` ...) have rows of their own.
// A complete sequence that is not in the table, or that carries an intermediate byte or a private
// marker (a terminal's reply, never a key), is dropped whole. So are the terminal's other answers and
// reports, which the decoder knows by their form: a cursor position report `ESC [ row ; column R`
// (xterm's Shift-F3 and Ctrl-F3 look the same and go with it), the strings OSC `ESC ]`, DCS `ESC P`,
// SOS `ESC X`, PM `ESC ^` and APC `ESC _` up to their BEL or ST (text only, in one burst: else the
// two bytes were a typed Alt-key), and an X10 mouse report `ESC [ M` with its three bytes. The
// paste marks are read only exactly as they stand here, never with a modifier.
#include <array>
#include <cstdint>
#include <string_view>

#include "Key.h"

namespace zorkat::terminal {

struct KeySequence {
    std::string_view bytes;
    Key key;
};

namespace keys {
constexpr Key extended(std::uint8_t scanCode) { return Key{0, scanCode}; }
constexpr Key typed(char character) { return Key{static_cast<std::uint8_t>(character), 0}; }
constexpr Key f(int n) { return extended(static_cast<std::uint8_t>(n <= 10 ? scan::f1 + n - 1 : scan::f11 + n - 11)); }
constexpr Key marked(KeyMark mark) { return Key{0, 0, mark}; }
}  // namespace keys

// clang-format off
inline constexpr std::array keySequences = {
    // xterm and most others: cursor keys, Home and End, F1 to F4, after CSI (ESC [) or SS3 (ESC O).
    KeySequence{"\x1b[A", keys::extended(scan::up)},
    KeySequence{"\x1b[B", keys::extended(scan::down)},
    KeySequence{"\x1b[C", keys::extended(scan::right)},
    KeySequence{"\x1b[D", keys::extended(scan::left)},
    KeySequence{"\x1b[H", keys::extended(scan::home)},
    KeySequence{"\x1b[F", keys::extended(scan::end)},
    KeySequence{"\x1b[P", keys::f(1)},
    KeySequence{"\x1b[Q", keys::f(2)},
    KeySequence{"\x1b[R", keys::f(3)},
    KeySequence{"\x1b[S", keys::f(4)},
    KeySequence{"\x1bOA", keys::extended(scan::up)},
    KeySequence{"\x1bOB", keys::extended(scan::down)},
    KeySequence{"\x1bOC", keys::extended(scan::right)},
    KeySequence{"\x1bOD", keys::extended(scan::left)},
    KeySequence{"\x1bOH", keys::extended(scan::home)},
    KeySequence{"\x1bOF", keys::extended(scan::end)},
    KeySequence{"\x1bOP", keys::f(1)},
    KeySequence{"\x1bOQ", keys::f(2)},
    KeySequence{"\x1bOR", keys::f(3)},
    KeySequence{"\x1bOS", keys::f(4)},
    // rxvt and urxvt: Shift with a cursor key after CSI, Ctrl with one after SS3 (small letters).
    KeySequence{"\x1b[a", keys::extended(scan::up)},
    KeySequence{"\x1b[b", keys::extended(scan::down)},
    KeySequence{"\x1b[c", keys::extended(scan::right)},
    KeySequence{"\x1b[d", keys::extended(scan::left)},
    KeySequence{"\x1bOa", keys::extended(scan::up)},
    KeySequence{"\x1bOb", keys::extended(scan::down)},
    KeySequence{"\x1bOc", keys::extended(scan::right)},
    KeySequence{"\x1bOd", keys::extended(scan::left)},
    // VT220 numbered keys (rxvt's Home and End are 7 and 8).
    KeySequence{"\x1b[1~", keys::extended(scan::home)},
    KeySequence{"\x1b[2~", keys::extended(scan::insert)},
    KeySequence{"\x1b[3~", keys::extended(scan::del)},
    KeySequence{"\x1b[4~", keys::extended(scan::end)},
    KeySequence{"\x1b[5~", keys::extended(scan::pageUp)},
    KeySequence{"\x1b[6~", keys::extended(scan::pageDown)},
    KeySequence{"\x1b[7~", keys::extended(scan::home)},
    KeySequence{"\x1b[8~", keys::extended(scan::end)},
    KeySequence{"\x1b[11~", keys::f(1)},
    KeySequence{"\x1b[12~", keys::f(2)},
    KeySequence{"\x1b[13~", keys::f(3)},
    KeySequence{"\x1b[14~", keys::f(4)},
    KeySequence{"\x1b[15~", keys::f(5)},
    KeySequence{"\x1b[17~", keys::f(6)},
    KeySequence{"\x1b[18~", keys::f(7)},
    KeySequence{"\x1b[19~", keys::f(8)},
    KeySequence{"\x1b[20~", keys::f(9)},
    KeySequence{"\x1b[21~", keys::f(10)},
    KeySequence{"\x1b[23~", keys::f(11)},
    KeySequence{"\x1b[24~", keys::f(12)},
    // Bracketed paste (on while the program runs): the marks around pasted text.
    KeySequence{"\x1b[200~", keys::marked(KeyMark::pasteStart)},
    KeySequence{"\x1b[201~", keys::marked(KeyMark::pasteEnd)},
    // The Linux console's F1 to F5.
    KeySequence{"\x1b[[A", keys::f(1)},
    KeySequence{"\x1b[[B", keys::f(2)},
    KeySequence{"\x1b[[C", keys::f(3)},
    KeySequence{"\x1b[[D", keys::f(4)},
    KeySequence{"\x1b[[E", keys::f(5)},
    // The numeric keypad in application mode still types its character.
    KeySequence{"\x1bOp", keys::typed('0')},
    KeySequence{"\x1bOq", keys::typed('1')},
    KeySequence{"\x1bOr", keys::typed('2')},
    KeySequence{"\x1bOs", keys::typed('3')},
    KeySequence{"\x1bOt", keys::typed('4')},
    KeySequence{"\x1bOu", keys::typed('5')},
    KeySequence{"\x1bOv", keys::typed('6')},
    KeySequence{"\x1bOw", keys::typed('7')},
    KeySequence{"\x1bOx", keys::typed('8')},
    KeySequence{"\x1bOy", keys::typed('9')},
    KeySequence{"\x1bOM", keys::typed('\r')},
    KeySequence{"\x1bOX", keys::typed('=')},
    KeySequence{"\x1bOj", keys::typed('*')},
    KeySequence{"\x1bOk", keys::typed('+')},
    KeySequence{"\x1bOl", keys::typed(',')},
    KeySequence{"\x1bOm", keys::typed('-')},
    KeySequence{"\x1bOn", keys::typed('.')},
    KeySequence{"\x1bOo", keys::typed('/')},
};
// clang-format on

}  // namespace zorkat::terminal
