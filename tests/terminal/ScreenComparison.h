#pragma once
// Compares what an emulator shows with a console frame, cell by cell: glyph, colours and blink.
#include <string>
#include <vector>

#include "ScreenImage.h"
#include "VirtualTerminal.h"

namespace zorkat::testing {

enum class BlinkPhase { shown, hidden, either };

struct ScreenExpectation {
    terminal::Place origin{1, 1};  // where the console's top left cell should be (above row 1 in a view)
    terminal::ColourDepth depth = terminal::ColourDepth::sgr16;
    BlinkPhase blink = BlinkPhase::shown;
};

SeenColour expectedForeground(std::uint8_t colour, terminal::ColourDepth depth);
SeenColour expectedBackground(std::uint8_t colour, terminal::ColourDepth depth);

// One line for each of the first few cells that differ; empty when the terminal shows the frame.
std::vector<std::string> screenDifferences(const VirtualTerminal& terminal, const ScreenImage& frame,
                                           const ScreenExpectation& expectation);

}  // namespace zorkat::testing
