#pragma once
// The bytes that take over a terminal's screen and give it back, shared by every edge that speaks
// ECMA-48 (the POSIX terminal, the Windows console, the web page). None of these modes makes the
// terminal answer, so nothing can leak into the input as keys.
#include <string_view>

namespace zorkat::terminal {

// Alternate screen, no autowrap (so the bottom right cell never scrolls), cursor hidden until the
// first frame places it.
inline constexpr std::string_view takeOverSequence = "\x1b[?1049h\x1b[?7l\x1b[?25l";
// Attributes reset and the screen erased in the terminal's own colours (a terminal without an
// alternate screen keeps what is drawn last), cursor home and shown, autowrap back on, normal
// screen back.
inline constexpr std::string_view giveBackSequence = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?7h\x1b[?1049l";

// Bracketed paste: the terminal sends ESC [ 200 ~ before pasted text and ESC [ 201 ~ after it, which
// the key decoder reads as paste marks. For an edge whose keys come through the decoder.
inline constexpr std::string_view pasteMarksOn = "\x1b[?2004h";
inline constexpr std::string_view pasteMarksOff = "\x1b[?2004l";
// The cursor's colour: a terminal whose cursor takes its default foreground colour (urxvt, some
// xterm setups) may draw it in a colour the picture uses as background, or not at all. Light grey,
// the PC's own text colour, for the session (OSC 12); the terminal's own colour back at the end
// (OSC 112). Terminals that do not know them skip the whole string.
inline constexpr std::string_view cursorColourSet = "\x1b]12;rgb:aa/aa/aa\x1b\\";
inline constexpr std::string_view cursorColourReset = "\x1b]112\x1b\\";

// What a terminal session sends: the take-over with the cursor colour and bracketed paste on while
// the program runs, and the give-back of both, in one write each (a signal handler gives the
// terminal back with precomputed bytes). The colour goes back before the screen is erased, on the
// alternate screen.
inline constexpr std::string_view takeOverWithPasteMarks =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b]12;rgb:aa/aa/aa\x1b\\\x1b[?2004h";
inline constexpr std::string_view giveBackWithPasteMarks =
    "\x1b[?2004l\x1b]112\x1b\\\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?7h\x1b[?1049l";
static_assert(takeOverWithPasteMarks.starts_with(takeOverSequence) && takeOverWithPasteMarks.ends_with(pasteMarksOn) &&
              takeOverWithPasteMarks.substr(takeOverSequence.size(), cursorColourSet.size()) == cursorColourSet &&
              takeOverWithPasteMarks.size() == takeOverSequence.size() + cursorColourSet.size() + pasteMarksOn.size());
static_assert(giveBackWithPasteMarks.starts_with(pasteMarksOff) && giveBackWithPasteMarks.ends_with(giveBackSequence) &&
              giveBackWithPasteMarks.substr(pasteMarksOff.size(), cursorColourReset.size()) == cursorColourReset &&
              giveBackWithPasteMarks.size() ==
                  pasteMarksOff.size() + cursorColourReset.size() + giveBackSequence.size());

}  // namespace zorkat::terminal
