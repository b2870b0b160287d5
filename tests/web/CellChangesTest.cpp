/*
 * Checks that CellChanges hands over every cell the first time and then only changed cells, each
 * as a two-byte index (low byte first), a glyph and an attribute. After forget, every cell is
 * handed over again.
 */
#include "CellChanges.h"

#include <gtest/gtest.h>

namespace zorkat::web {
namespace {

ScreenImage blankScreen() {
    ScreenImage cells{};
    for (std::size_t at = 0; at < cells.size(); at += 2) {
        cells[at] = ' ';
        cells[at + 1] = 0x07;
    }
    return cells;
}

TEST(CellChanges, FirstHandOverCarriesEveryCellThenOnlyWhatChanged) {
    CellChanges changes;
    ScreenImage cells = blankScreen();
    const auto first = changes.handOver(cells);
    ASSERT_EQ(first.size(), 2000 * CellChanges::bytesPerChange);
    // The last of 2000 cells has index 1999, which is 0x07CF, so its entry begins 0xCF, 0x07.
    EXPECT_EQ((std::vector<std::uint8_t>(first.end() - 4, first.end())),
              (std::vector<std::uint8_t>{0xCF, 0x07, ' ', 0x07}));

    EXPECT_TRUE(changes.handOver(cells).empty());

    // A glyph change in the first cell, an attribute change in the last: index, glyph, attribute.
    cells[cellOffset(1, 1)] = 'A';
    cells[cellOffset(80, 25) + 1] = 0x8B;
    EXPECT_EQ(changes.handOver(cells), (std::vector<std::uint8_t>{0, 0, 'A', 0x07, 0xCF, 0x07, ' ', 0x8B}));

    changes.forget();
    EXPECT_EQ(changes.handOver(cells).size(), 2000 * CellChanges::bytesPerChange);
}

}  // namespace
}  // namespace zorkat::web
