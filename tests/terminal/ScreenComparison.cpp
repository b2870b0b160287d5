/*
 * Checks what a virtual terminal shows against a console frame of glyph and attribute byte pairs.
 * expectedForeground and expectedBackground translate a PC colour into what the terminal should
 * report at a given colour depth. screenDifferences walks each frame row that falls inside the
 * terminal and each column, and compares glyph, colours and blink state. It returns one message
 * per differing cell, up to a fixed limit.
 */
#include "ScreenComparison.h"

#include <algorithm>

#include "Cp437.h"
#include "GlyphEncoding.h"
#include "TextAttribute.h"

namespace zorkat::testing {

namespace {
// Once this many messages are stored, later differences are still checked but no longer recorded.
constexpr std::size_t reportedDifferences = 8;

SeenColour indexed(int index) { return {SeenColour::Kind::indexed, index, {0, 0, 0}}; }
SeenColour rgbOf(std::uint8_t colour) { return {SeenColour::Kind::rgb, 0, terminal::vgaPalette[colour]}; }

std::string glyphText(char32_t glyph) { return toUtf8(std::u32string(1, glyph)); }
}  // namespace

// At 16 colours the low three bits pick an SGR index and bit 3 adds 8 for the bright half: 14 (8 +
// 6) gives sgrIndexOfPcColour[6] + 8. True colour looks up all four bits in the palette.
SeenColour expectedForeground(std::uint8_t colour, terminal::ColourDepth depth) {
    if (depth == terminal::ColourDepth::trueColour) return rgbOf(colour);
    return indexed(terminal::sgrIndexOfPcColour[colour & 7u] + (colour & 8));
}

// Only the low three bits count, at either depth; 0x0C is expected to look like colour 4.
SeenColour expectedBackground(std::uint8_t colour, terminal::ColourDepth depth) {
    if (depth == terminal::ColourDepth::trueColour) return rgbOf(colour & 7u);
    return indexed(terminal::sgrIndexOfPcColour[colour & 7u]);
}

std::vector<std::string> screenDifferences(const VirtualTerminal& terminal, const ScreenImage& frame,
                                           const ScreenExpectation& expectation) {
    std::vector<std::string> found;
    // A window lower than 25 rows shows a view of the screen: only the rows in it are compared
    // (which rows that must be is the fit rule's to say).
    const int firstRow = std::max(1, 2 - expectation.origin.row);
    const int lastRow = std::min(screenRows, terminal.rows() - expectation.origin.row + 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const std::size_t at = cellOffset(column, row);
            const std::uint8_t byte = frame[at];
            const TextAttribute attribute = frame[at + 1];
            const SeenCell seen =
                terminal.cellAt(expectation.origin.column + column - 1, expectation.origin.row + row - 1);

            const char32_t glyph = terminal::isBlankGlyph(byte) ? U' ' : cp437::toUnicode[byte];
            bool glyphOk = seen.glyph == glyph;
            // In the hidden phase a blinking cell must be blank; with either phase, both the glyph
            // and a blank are accepted.
            if (blinks(attribute) && expectation.blink != BlinkPhase::shown) {
                const bool blankOk = seen.glyph == U' ';
                glyphOk = expectation.blink == BlinkPhase::hidden ? blankOk : glyphOk || blankOk;
            }
            // A foreground colour is only compared where both sides show a glyph, since a blank's
            // foreground cannot be seen.
            const bool foregroundVisible = glyph != U' ' && seen.glyph != U' ';
            const SeenColour fore = expectedForeground(foregroundOf(attribute), expectation.depth);
            const SeenColour back = expectedBackground(backgroundOf(attribute), expectation.depth);

            std::string problem;
            if (!glyphOk) problem += " glyph " + glyphText(seen.glyph) + " instead of " + glyphText(glyph) + ";";
            if (foregroundVisible && seen.foreground != fore) {
                problem += " foreground " + describe(seen.foreground) + " instead of " + describe(fore) + ";";
            }
            if (seen.background != back) {
                problem += " background " + describe(seen.background) + " instead of " + describe(back) + ";";
            }
            // Any cell with the terminal's own blink attribute counts as a difference, whatever
            // the frame holds.
            if (seen.sgrBlink) problem += " terminal blink attribute set;";
            if (!problem.empty() && found.size() < reportedDifferences) {
                found.push_back("cell " + std::to_string(column) + "," + std::to_string(row) + ":" + problem);
            }
        }
    }
    return found;
}

}  // namespace zorkat::testing
