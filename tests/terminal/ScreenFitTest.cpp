// The one rule for which rows of the screen a window shows, as a table of screens, cursors and
// window sizes. The screens are bands of rows that show something, with blank rows between.
#include "ScreenFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zorkat::terminal {
namespace {

// Rows `first` to `last` show something: a glyph, or only a coloured background (`background`).
struct Band {
    // Both bounds are inclusive console rows from 1 to 25.
    int first;
    int last;
    bool background = false;
};

// Starts from a blank screen, with a space and attribute 0x07 in every cell. Each band marks only
// column 40 of its rows: either a '#' glyph, or attribute 0x10 with the glyph left as a space.
ScreenImage screenOf(const std::vector<Band>& bands) {
    ScreenImage image{};
    // The image holds glyph and attribute bytes in pairs, so the loop steps by two.
    for (std::size_t at = 0; at < image.size(); at += 2) {
        image[at] = ' ';
        image[at + 1] = 0x07;
    }
    for (const Band& band : bands) {
        for (int row = band.first; row <= band.last; ++row) {
            if (band.background) {
                image[cellOffset(40, row) + 1] = 0x10;
            } else {
                image[cellOffset(40, row)] = '#';
            }
        }
    }
    return image;
}

// An empty shown means the window is too small to show the screen at all.
struct FitCase {
    const char* name;
    std::vector<Band> bands;
    Cursor cursor;
    TerminalSize window;
    std::optional<ShownRows> shown;
};

// Cursors are column then row, windows are columns then rows, and ShownRows is the first row then
// a count. For example, {2, 24} with the cursor on row 25 means rows 2 to 25.
const FitCase fitCases[] = {
    {"80 x 25 shows it all", {{1, 25}}, {1, 25}, {80, 25}, ShownRows{1, 25}},
    {"a larger window too", {{1, 25}}, {1, 1}, {120, 40}, ShownRows{1, 25}},
    {"one column short", {{1, 24}}, {1, 1}, {79, 25}, std::nullopt},
    {"19 rows", {{1, 10}}, {1, 1}, {80, 19}, std::nullopt},
    {"80 x 24, row 25 blank: rows 1 to 24", {{1, 24}}, {9, 24}, {80, 24}, ShownRows{1, 24}},
    {"80 x 24, rows 1 and 25 blank: still rows 1 to 24", {{2, 24}}, {9, 5}, {80, 24}, ShownRows{1, 24}},
    {"80 x 24, a coloured blank on row 25", {{1, 25, true}}, {9, 5}, {80, 24}, ShownRows{1, 24}},
    {"80 x 24, the cursor on row 25", {{1, 22}}, {1, 25}, {80, 24}, ShownRows{2, 24}},
    {"everything fits once the blank rows go", {{4, 23}}, {1, 14}, {80, 20}, ShownRows{4, 20}},
    {"blank rows at the bottom go before those at the top", {{3, 20}}, {1, 14}, {80, 22}, ShownRows{1, 22}},
    {"a form: the cursor's box at the top", {{1, 10}, {12, 20}, {22, 24}}, {9, 5}, {80, 20}, ShownRows{1, 20}},
    {"a form: the second box still fits with the first",
     {{1, 10}, {12, 20}, {22, 24}},
     {44, 20},
     {80, 20},
     ShownRows{1, 20}},
    {"a form: the footer's block scrolls down", {{1, 10}, {12, 20}, {22, 24}}, {1, 23}, {80, 20}, ShownRows{5, 20}},
    {"the review at 80 x 20: the prompt with the list above it",
     {{1, 20}, {22, 22}},
     {29, 22},
     {80, 20},
     ShownRows{3, 20}},
    {"the review at 80 x 22: all of it", {{1, 20}, {22, 22}}, {29, 22}, {80, 22}, ShownRows{1, 22}},
    {"the correction: both prompts", {{1, 20}, {22, 23}}, {22, 23}, {80, 21}, ShownRows{3, 21}},
    {"a block higher than the window, cursor low", {{1, 25}}, {1, 25}, {80, 20}, ShownRows{6, 20}},
    {"a block higher than the window, cursor high", {{1, 25}}, {1, 10}, {80, 20}, ShownRows{1, 20}},
    {"a block higher than the window, cursor inside", {{1, 3}, {5, 25}}, {1, 8}, {80, 20}, ShownRows{5, 20}},
    {"a blank screen", {}, {1, 1}, {80, 20}, ShownRows{1, 20}},
    {"a blank screen, the cursor at the bottom", {}, {1, 25}, {80, 20}, ShownRows{6, 20}},
};

TEST(ScreenFit, ShowsTheCursorsRowWithItsBlockAndAsMuchMoreAsFits) {
    for (const FitCase& c : fitCases) {
        SCOPED_TRACE(c.name);
        // Besides the expected rows, each case checks that windowTooSmall agrees with an empty
        // result and that the cursor's row lies in the range shown.
        const std::optional<ShownRows> shown = rowsToShow(screenOf(c.bands), c.cursor, c.window);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(windowTooSmall(c.window), !c.shown.has_value());
        if (shown) {
            EXPECT_GE(c.cursor.row, shown->first);
            EXPECT_LT(c.cursor.row, shown->first + shown->count);
        }
    }
}

// Whatever the screen and the cursor, a window of 20 rows or more shows the cursor's row, within
// the screen: the painters rely on it.
TEST(ScreenFit, EveryCursorRowShowsInEveryWindowFrom20Rows) {
    // Four screens are tried: blank, one full block, a form with gaps, and two separate bands.
    const std::vector<std::vector<Band>> screens = {{}, {{1, 25}}, {{1, 10}, {12, 20}, {22, 24}}, {{5, 5}, {20, 25}}};
    for (const auto& bands : screens) {
        const ScreenImage image = screenOf(bands);
        for (int rows = 20; rows <= 26; ++rows) {
            for (int row = 1; row <= 25; ++row) {
                const auto shown = rowsToShow(image, Cursor{1, row}, TerminalSize{80, rows});
                ASSERT_TRUE(shown);
                // The count is capped at the screen's 25 rows, so a 26-row window still shows 25.
                EXPECT_EQ(shown->count, std::min(rows, 25));
                EXPECT_GE(shown->first, 1);
                EXPECT_LE(shown->first + shown->count - 1, 25);
                EXPECT_TRUE(row >= shown->first && row < shown->first + shown->count)
                    << rows << " rows, cursor row " << row;
            }
        }
    }
}

}  // namespace
}  // namespace zorkat::terminal
