/*
 * Derives raw input settings from a copy of the terminal's saved mode, clearing and setting only
 * the flags raw input needs so every other setting stays as found.
 */
#include "TerminalModes.h"

namespace zorkat::terminal {

termios rawModeOf(const termios& original) {
    termios raw = original;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CSIZE is cleared before CS8 is set because the character size is a multi-bit field, and OR
    // alone could leave other size bits set.
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

}  // namespace zorkat::terminal
