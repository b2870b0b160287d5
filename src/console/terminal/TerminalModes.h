#pragma once
// What taking over the terminal changes, and the bytes that change it back. None of these modes
// makes the terminal answer, so nothing can leak into the input as keys.
#include <termios.h>
#include <string_view>

namespace zorkat::terminal {

// Alternate screen, no autowrap (so the bottom right cell never scrolls), cursor hidden until the
// first frame places it.
inline constexpr std::string_view takeOverSequence = "\x1b[?1049h\x1b[?7l\x1b[?25l";
// Attributes reset and the screen erased in the terminal's own colours (a terminal without an
// alternate screen keeps what is drawn last), cursor home and shown, autowrap back on, normal
// screen back.
inline constexpr std::string_view giveBackSequence = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?7h\x1b[?1049l";

// Raw input: no echo, no line editing, no signal or flow-control keys, no CR/LF translation in
// either direction, eight-bit bytes, reads that return as soon as one byte is there.
termios rawModeOf(const termios& original);

}  // namespace zorkat::terminal
