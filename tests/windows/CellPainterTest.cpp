// Frames painted as console cells: what each cell becomes, and which runs a paint writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "CellPainter.h"
#include "TextAttribute.h"

namespace zorkat::windows {
namespace {

// One row of the consoleCellOf table: a code-page 437 byte, an attribute and the blink phase, with
// the cell expected.
struct CellCase {
    const char* name;
    std::uint8_t character;
    std::uint8_t attribute;
    bool blinkShown;
    ConsoleCell expected;
};

// The blink bit 0x80 never becomes a bright background: 0x9E paints as 0x1E. In the hidden phase
// the glyph becomes a space while the colours stay.
const CellCase cellCases[] = {
    {"letter keeps its colours", 'A', 0x1E, true, {u'A', 0x1E}},
    {"brown foreground and background", 'x', 0x66, true, {u'x', 0x66}},
    {"blink bit is not a bright background", 'A', 0x9E, true, {u'A', 0x1E}},
    {"blinking glyph hidden shows its background", 'A', 0x9E, false, {u' ', 0x1E}},
    {"steady glyph ignores the blink phase", 'A', 0x1E, false, {u'A', 0x1E}},
    {"full block", 0xDB, 0x07, true, {u'\u2588', 0x07}},
    {"smiley, not a control character", 0x01, 0x07, true, {u'\u263A', 0x07}},
    {"byte 0 is a blank", 0x00, 0x70, true, {u' ', 0x70}},
    {"a with diaeresis", 0x84, 0x0F, true, {u'\u00E4', 0x0F}},
};

TEST(ConsoleCellTest, MapsGlyphAndAttribute) {
    for (const CellCase& c : cellCases) {
        EXPECT_EQ(consoleCellOf(c.character, c.attribute, c.blinkShown), c.expected) << c.name;
    }
}

// Sets every cell of a whole screen image to one glyph and attribute, with the glyph byte first.
ScreenImage filled(std::uint8_t character, std::uint8_t attribute) {
    ScreenImage image{};
    for (std::size_t at = 0; at < image.size(); at += 2) {
        image[at] = character;
        image[at + 1] = attribute;
    }
    return image;
}

// Takes a 1-based column and row, as cellOffset does.
void put(ScreenImage& image, int column, int row, std::uint8_t character, std::uint8_t attribute) {
    image[cellOffset(column, row)] = character;
    image[cellOffset(column, row) + 1] = attribute;
}

// Collects a run's characters so that a run can be compared with a string.
std::u16string textOf(const CellRun& run) {
    std::u16string text;
    for (const ConsoleCell& cell : run.cells) text += cell.character;
    return text;
}

TEST(CellPainterTest, FirstPaintWritesEveryRowWholeAndPlacesTheCursor) {
    CellPainter painter(BufferSize{80, 25});
    ScreenImage image = filled('.', 0x07);
    put(image, 80, 25, 'Z', 0x4F);
    // Cursor{9, 5} is 1-based; the buffer place expected below is the 0-based {8, 4}.
    const CellPaint paint = painter.paint(image, Cursor{9, 5}, true);

    ASSERT_EQ(paint.runs.size(), 25U);
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(paint.runs[static_cast<std::size_t>(row)].row, row);
        EXPECT_EQ(paint.runs[static_cast<std::size_t>(row)].column, 0);
        EXPECT_EQ(paint.runs[static_cast<std::size_t>(row)].cells.size(), 80U);
    }
    // The last cell of the last run is buffer cell {79, 24}, which is the image's column 80, row
    // 25.
    EXPECT_EQ(paint.runs[24].cells[79], (ConsoleCell{u'Z', 0x4F}));
    ASSERT_TRUE(paint.cursor);
    EXPECT_EQ(*paint.cursor, (BufferPlace{8, 4}));
}

TEST(CellPainterTest, LaterPaintsWriteOnlyTheChangedSpanOfEachRow) {
    CellPainter painter(BufferSize{80, 25});
    ScreenImage image = filled(' ', 0x07);
    painter.paint(image, Cursor{1, 1}, true);

    EXPECT_TRUE(painter.paint(image, Cursor{1, 1}, true).runs.empty()) << "nothing changed";

    // A single cell in the last column of the last row: the place a row cache would miss.
    put(image, 80, 25, 'x', 0x07);
    // Image cell (80, 25) becomes buffer row 24, column 79, giving a run of one cell.
    CellPaint paint = painter.paint(image, Cursor{1, 1}, true);
    ASSERT_EQ(paint.runs.size(), 1U);
    EXPECT_EQ(paint.runs[0].row, 24);
    EXPECT_EQ(paint.runs[0].column, 79);
    EXPECT_EQ(textOf(paint.runs[0]), u"x");

    // Two changes on one row: one run from the first to the last, the cells between included.
    put(image, 3, 10, 'a', 0x07);
    put(image, 10, 10, 'b', 0x07);
    put(image, 5, 12, ' ', 0x17);  // a colour alone changes a cell too
    // Row 10 changed at columns 3 and 10. That gives one run at buffer column 2 of eight cells,
    // with the six unchanged blanks between. Row 12 gives a one-cell run at column 4.
    paint = painter.paint(image, Cursor{11, 10}, true);
    ASSERT_EQ(paint.runs.size(), 2U);
    EXPECT_EQ(paint.runs[0].row, 9);
    EXPECT_EQ(paint.runs[0].column, 2);
    EXPECT_EQ(textOf(paint.runs[0]), u"a      b");
    EXPECT_EQ(paint.runs[1].row, 11);
    EXPECT_EQ(paint.runs[1].column, 4);
    EXPECT_EQ(paint.runs[1].cells, (std::vector<ConsoleCell>{{u' ', 0x17}}));
    // The cursor moves as well: {11, 10} becomes {10, 9}.
    EXPECT_EQ(*paint.cursor, (BufferPlace{10, 9}));
}

TEST(CellPainterTest, BlinkPhaseRepaintsOnlyTheBlinkingCells) {
    CellPainter painter(BufferSize{80, 25});
    ScreenImage image = filled(' ', 0x07);
    const std::string prompt = ">Smash any key to continue<";
    // The prompt's 27 characters fill columns 27 to 53 of row 24 with attribute 0x8B, which has
    // the blink bit set. The 'S' at (1, 1) does not blink.
    for (std::size_t i = 0; i < prompt.size(); ++i) {
        put(image, 27 + static_cast<int>(i), 24, static_cast<std::uint8_t>(prompt[i]), 0x8B);
    }
    put(image, 1, 1, 'S', 0x0F);
    painter.paint(image, Cursor{1, 1}, true);

    // The hidden phase repaints only the prompt: buffer row 23 from column 26, as 27 blanks that
    // keep attribute 0x0B without the blink bit.
    CellPaint hidden = painter.paint(image, Cursor{1, 1}, false);
    ASSERT_EQ(hidden.runs.size(), 1U);
    EXPECT_EQ(hidden.runs[0].row, 23);
    EXPECT_EQ(hidden.runs[0].column, 26);
    EXPECT_EQ(hidden.runs[0].cells, std::vector<ConsoleCell>(prompt.size(), ConsoleCell{u' ', 0x0B}));

    // Showing the phase again writes the same span back, with its text.
    CellPaint shown = painter.paint(image, Cursor{1, 1}, true);
    ASSERT_EQ(shown.runs.size(), 1U);
    EXPECT_EQ(textOf(shown.runs[0]), u">Smash any key to continue<");
}

TEST(CellPainterTest, LargerBufferCentresTheScreenAndBlanksTheMargins) {
    CellPainter painter(BufferSize{100, 30});
    // The 80 x 25 screen is centred in 100 x 30: (100 - 80) / 2 = 10 columns and (30 - 25) / 2 = 2
    // rows, rounded down.
    EXPECT_EQ(painter.origin(), (BufferPlace{10, 2}));
    ScreenImage image = filled('#', 0x1F);
    const CellPaint paint = painter.paint(image, Cursor{1, 1}, true);

    // Every buffer row once, whole: margin rows blank, screen rows with blank sides.
    ASSERT_EQ(paint.runs.size(), 30U);
    std::vector<int> rows;
    for (const CellRun& run : paint.runs) {
        rows.push_back(run.row);
        ASSERT_EQ(run.column, 0);
        ASSERT_EQ(run.cells.size(), 100U);
        // Screen rows are buffer rows 2 to 26. Columns 10 to 89 hold the image, and columns 0 and
        // 90 are margin blanks.
        const bool screenRow = run.row >= 2 && run.row < 27;
        EXPECT_EQ(run.cells[0], (ConsoleCell{u' ', 0x07})) << run.row;
        const ConsoleCell inside = screenRow ? ConsoleCell{u'#', 0x1F} : ConsoleCell{u' ', 0x07};
        EXPECT_EQ(run.cells[10], inside) << run.row;
        EXPECT_EQ(run.cells[89], run.cells[10]) << run.row;
        EXPECT_EQ(run.cells[90], (ConsoleCell{u' ', 0x07})) << run.row;
    }
    std::sort(rows.begin(), rows.end());
    for (int row = 0; row < 30; ++row) EXPECT_EQ(rows[static_cast<std::size_t>(row)], row);
    // Cursor{1, 1} lands on the origin.
    EXPECT_EQ(*paint.cursor, (BufferPlace{10, 2}));

    put(image, 1, 1, 'x', 0x1F);
    const CellPaint change = painter.paint(image, Cursor{1, 1}, true);
    ASSERT_EQ(change.runs.size(), 1U);
    // Later changes are offset by the origin too: image (1, 1) is buffer row 2, column 10.
    EXPECT_EQ(change.runs[0].row, 2);
    EXPECT_EQ(change.runs[0].column, 10);
}

TEST(CellPainterTest, TooSmallShowsTheNoticeOnceThenTheWholeScreenWhenLargeEnough) {
    CellPainter painter(BufferSize{60, 20});
    const ScreenImage image = filled('#', 0x1F);
    const CellPaint notice = painter.paint(image, Cursor{5, 5}, true);
    // While the notice shows, no cursor is placed and no run holds a cell of the image.
    EXPECT_FALSE(notice.cursor) << "the cursor hides while the notice shows";
    ASSERT_EQ(notice.runs.size(), 20U);
    // Row 10 of the 60 x 20 buffer holds the 41-character request from index 9, which is (60 - 41)
    // / 2 rounded down. Row 11 reports the current size.
    EXPECT_EQ(textOf(notice.runs[9]).find(u"Please make this window at least 80 x 25."), 9U);
    EXPECT_NE(textOf(notice.runs[10]).find(u"It is 60 x 20 now."), std::u16string::npos);
    for (const CellRun& run : notice.runs) {
        EXPECT_EQ(textOf(run).find(u'#'), std::u16string::npos);
        EXPECT_EQ(run.cells.size(), 60U);
    }
    // A second paint writes nothing while the buffer stays too small, even in the other blink
    // phase.
    EXPECT_TRUE(painter.paint(image, Cursor{5, 5}, false).runs.empty()) << "the notice stands, blink or not";

    painter.resize(BufferSize{80, 25});
    // After the resize, the screen is painted whole again, every row of it, and the cursor is
    // back.
    const CellPaint back = painter.paint(image, Cursor{5, 5}, true);
    EXPECT_EQ(back.runs.size(), 25U);
    EXPECT_EQ(*back.cursor, (BufferPlace{4, 4}));
}

// A buffer of 20 to 24 rows shows the view the fit rule chooses, as the terminal's renderer does:
// a form in 80 x 23 shows rows 1 to 23; the cursor in the footer's block scrolls it down.
TEST(CellPainterTest, ALowerBufferShowsTheViewThatHoldsTheCursor) {
    ScreenImage image = filled(' ', 0x07);
    // Each row except 11 and 21 starts with a letter, row r showing 'A' + r - 1, so a buffer row
    // tells which image row it shows.
    for (int row = 1; row <= 24; ++row) {
        if (row != 11 && row != 21) put(image, 1, row, static_cast<std::uint8_t>('A' + row - 1), 0x1F);
    }
    CellPainter painter(BufferSize{80, 20});
    // With the cursor on row 5, the 20-row view is image rows 1 to 20, so the last run starts with
    // 'T'.
    const CellPaint top = painter.paint(image, Cursor{9, 5}, true);
    ASSERT_EQ(top.runs.size(), 20U);
    for (int row = 0; row < 20; ++row) EXPECT_EQ(top.runs[static_cast<std::size_t>(row)].row, row);
    EXPECT_EQ(top.runs[0].cells[0].character, u'A');
    EXPECT_EQ(top.runs[19].cells[0].character, u'T');
    EXPECT_EQ(*top.cursor, (BufferPlace{8, 4}));

    // A cursor on row 23 moves the view to rows 5 to 24, which puts the cursor at buffer row 18,
    // column 2.
    const CellPaint scrolled = painter.paint(image, Cursor{3, 23}, true);  // rows 5 to 24
    EXPECT_EQ(*scrolled.cursor, (BufferPlace{2, 18}));
    // What the buffer shows after both paints: each run written over the first paint's cells.
    std::array<std::array<ConsoleCell, 80>, 20> shown{};
    // Applies the runs of both paints in order, as the console buffer would keep them, so the
    // second paint's runs must complete the scrolled view.
    for (const CellPaint* paint : {&top, &scrolled}) {
        for (const CellRun& run : paint->runs) {
            std::copy(run.cells.begin(), run.cells.end(),
                      shown[static_cast<std::size_t>(run.row)].begin() + run.column);
        }
    }
    for (int row = 0; row < 20; ++row) {
        // Buffer row r must now show image row r + 5.
        const std::size_t at = cellOffset(1, row + 5);
        EXPECT_EQ(shown[static_cast<std::size_t>(row)][0], consoleCellOf(image[at], image[at + 1], true)) << row;
    }
    EXPECT_TRUE(painter.paint(image, Cursor{3, 23}, true).runs.empty()) << "nothing changed";
}

TEST(CellPainterTest, ForgottenScreenIsPaintedWhole) {
    CellPainter painter(BufferSize{80, 25});
    const ScreenImage image = filled('.', 0x07);
    painter.paint(image, Cursor{1, 1}, true);
    // forgetScreen drops what the painter last wrote, so an unchanged image is painted whole
    // again, in 25 runs.
    painter.forgetScreen();
    EXPECT_EQ(painter.paint(image, Cursor{1, 1}, true).runs.size(), 25U);
}

}  // namespace
}  // namespace zorkat::windows
