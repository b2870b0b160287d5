#pragma once
// What taking over a POSIX terminal changes in its input settings; the screen's bytes are in
// ScreenModes.h.
#include <termios.h>

#include "ScreenModes.h"

namespace zorkat::terminal {

// Raw input: no echo, no line editing, no signal or flow-control keys, no CR/LF translation in
// either direction, eight-bit bytes, reads that return as soon as one byte is there.
termios rawModeOf(const termios& original);

}  // namespace zorkat::terminal
