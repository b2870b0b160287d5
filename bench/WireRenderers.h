#pragma once
// Ways of putting a sequence of console frames on the wire, for counting their bytes.
#include <cstddef>
#include <string>
#include <vector>

#include "ColourSequences.h"
#include "SessionScripts.h"

namespace zorkat::bench {

// Bytes per frame, in frame order.
using FrameBytes = std::vector<std::size_t>;

std::size_t total(const FrameBytes& bytes);

// The program's own FrameRenderer on an 80 x 25 UTF-8 terminal, blinking glyphs in their shown
// phase (the frames are the moments the program waits for a key, not blink ticks).
FrameBytes ownRenderer(const std::vector<Frame>& frames, terminal::ColourDepth depth);
// The same, the bytes themselves: one string per frame.
std::vector<std::string> ownRendererOutput(const std::vector<Frame>& frames, terminal::ColourDepth depth);

// Where a renderer's bytes go, by what each control sequence does.
struct ByteBreakdown {
    std::size_t glyphs = 0;       // printed characters, cells reprinted to skip over them included
    std::size_t colours = 0;      // SGR
    std::size_t moves = 0;        // cursor motion: CSI A-H, d, f, G and CR, BS, LF
    std::size_t cursorShown = 0;  // DECTCEM: the cursor hidden and shown again
    std::size_t clears = 0;       // erasing the screen or lines
    std::size_t other = 0;
};
ByteBreakdown breakdownOf(const std::string& bytes);

// ncursesw drawing the same glyphs, colours and cursor into a counting sink, through terminfo
// entry `terminalName`. Only the frames' updates count, not entering and leaving curses.
FrameBytes ncursesRenderer(const std::vector<Frame>& frames, const std::string& terminalName);
// Every cell of every frame: one absolute move per row, a colour change only where the colour
// changes, then the cursor.
FrameBytes naiveRepaint(const std::vector<Frame>& frames, terminal::ColourDepth depth);
// The floor: the UTF-8 bytes of the glyphs of the cells that look different from the frame
// before (the first frame against a blank black screen), with no moves and no colours at all.
FrameBytes changedGlyphFloor(const std::vector<Frame>& frames);

// The floor plus the colour changes those cells need, taken in screen order with the pen carried
// from cell to cell: still no cursor moves. Not a target; it shows how much of the distance to
// the floor the pictures' colours alone account for.
FrameBytes changedGlyphAndColourFloor(const std::vector<Frame>& frames, terminal::ColourDepth depth);

// A terminfo entry for 24-bit colour set by "38;2;r;g;b", the form the program sends, so the two
// are compared on the same colour syntax. Compiled with tic into `directory`; returns its name.
std::string compileDirectColourTerminfo(const std::string& directory);

}  // namespace zorkat::bench
