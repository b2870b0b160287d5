/*
 * Checks how the console writes to its 80 by 25 screen, whose cells are counted from 1. The checks
 * cover where the cursor may move, wrapping and scrolling, control bytes, numbers and lines,
 * clearing and whole-screen images, and upper-casing. Each test builds a ConsoleRig and reads
 * results back through the console's cursor, characters and attributes, the rig's row text, and
 * the bells the display has counted.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScriptedKeys.h"

namespace zorkat {
namespace {

using testing::ConsoleRig;

// Each pair breaks the column range 1 to 80 or the row range 1 to 25. A rejected move keeps both
// coordinates at 40,12 and does not clamp the one that is in range.
TEST(MoveCursor, OutOfRangeLeavesBothCoordinates) {
    ConsoleRig rig;
    rig.console.moveCursor(40, 12);
    for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}, {255, 255}}) {
        rig.console.moveCursor(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
        EXPECT_EQ(rig.console.cursor(), (Cursor{40, 12})) << column << "," << row;
    }
    // 80,25 is accepted, so both upper bounds are inclusive.
    rig.console.moveCursor(80, 25);
    EXPECT_EQ(rig.console.cursor(), (Cursor{80, 25}));
}

TEST(WriteText, EightyCharactersWrapToTheNextRow) {
    ConsoleRig rig;
    rig.console.moveCursor(1, 10);
    // Eighty characters from column 1 fill row 10 exactly, and the cursor wraps to 1,11 without
    // writing anything there.
    rig.console.writeText(ByteString(std::string(80, 'x')));
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 11}));
    EXPECT_EQ(rig.rowText(10), std::string(80, 'x'));
    EXPECT_EQ(rig.rowText(11), "");
}

TEST(WriteText, BottomRightCellScrollsAtOnceWithBlanksInTheCurrentAttribute) {
    ConsoleRig rig;
    rig.console.moveCursor(1, 1);
    rig.console.writeText("top");
    rig.console.moveCursor(1, 2);
    rig.console.writeText("second");
    rig.console.setTextColour(14);
    rig.console.setBackColour(1);
    // Writing into the last cell scrolls the screen up at once, so 'Z' lands at 80,24 and the
    // cursor at 1,25.
    rig.console.moveCursor(80, 25);
    rig.console.writeText('Z');
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 25}));
    EXPECT_EQ(rig.rowText(1), "second");  // row 1 lost, row 2 moved up
    EXPECT_EQ(rig.console.characterAt(80, 24), 'Z');
    EXPECT_EQ(rig.rowText(25), "");
    // 0x1E is back colour 1 in the high nibble and text colour 14 in the low nibble, and the new
    // bottom row is blanked in it.
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(rig.console.attributeAt(column, 25), 0x1E);
}

TEST(WriteText, ControlBytesAndGlyphs) {
    ConsoleRig rig;
    rig.console.moveCursor(1, 3);
    rig.console.writeText("\bA");  // backspace in column 1 moves nothing, erases nothing
    EXPECT_EQ(rig.textAt(1, 3, 1), "A");
    rig.console.writeText("BC\b");  // backspace only moves
    EXPECT_EQ(rig.console.cursor(), (Cursor{3, 3}));
    EXPECT_EQ(rig.textAt(1, 3, 3), "ABC");
    rig.console.writeText("\n");  // a lone line feed keeps the column
    EXPECT_EQ(rig.console.cursor(), (Cursor{3, 4}));
    rig.console.writeText("\r");
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 4}));
    // The bell reaches the display once and leaves the cursor where it was.
    rig.console.writeText("\a");
    EXPECT_EQ(rig.display.bells, 1);
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 4}));
    // Tab, the triangles, 0 and 255 are glyphs like any other byte.
    rig.console.writeText(ByteString("\t\x10\x11\xFF"));
    // Byte 0 goes through the single-byte overload, and the expected string is built with an
    // explicit length so that it keeps the 0.
    rig.console.writeText(std::uint8_t{0});
    EXPECT_EQ(rig.textAt(1, 4, 5), std::string("\t\x10\x11\xFF\0", 5));
    EXPECT_EQ(rig.console.cursor(), (Cursor{6, 4}));
}

TEST(WriteText, LineFeedOnTheLastRowScrolls) {
    ConsoleRig rig;
    rig.console.moveCursor(1, 25);
    rig.console.writeText("last");
    // A line feed on row 25 scrolls instead of moving down, and it keeps column 5.
    rig.console.writeText("\n");
    EXPECT_EQ(rig.rowText(24), "last");
    EXPECT_EQ(rig.console.cursor(), (Cursor{5, 25}));
}

TEST(WriteNumberAndLine, DecimalWithoutPaddingThenLineEnd) {
    ConsoleRig rig;
    rig.console.writeNumber(0);
    rig.console.writeText(' ');
    rig.console.writeNumber(-120);
    rig.console.writeText(' ');
    rig.console.writeNumber(32767);
    // writeLine writes its text and then moves to column 1 of the next row; with no text it only
    // ends the line.
    rig.console.writeLine("!");
    EXPECT_EQ(rig.rowText(1), "0 -120 32767!");
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 2}));
    rig.console.writeLine();
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 3}));
}

TEST(ClearAndShow, ClearUsesTheAttributeAndShowKeepsCursorAndAttribute) {
    ConsoleRig rig;
    rig.console.setBackColour(4);
    rig.console.moveCursor(30, 7);
    rig.console.clearScreen();
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 1}));
    // 0x47 is the back colour 4 that was set, over the text colour 7 that was never changed.
    EXPECT_EQ(rig.console.attributeAt(55, 20), 0x47);
    ScreenImage image{};
    // i times 7, cut to a byte, fills every character and attribute with varied values, so
    // comparing cells() checks every byte.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    rig.console.moveCursor(9, 9);
    rig.console.showScreenImage(image);
    EXPECT_EQ(rig.console.cells(), image);
    EXPECT_EQ(rig.console.cursor(), (Cursor{9, 9}));
    EXPECT_EQ(rig.console.textAttribute(), 0x47);
}

TEST(UpperCase, OnlyAsciiLettersChange) {
    for (auto [in, out] : {std::pair<int, int>{'y', 'Y'},
                           {'a', 'A'},
                           {'z', 'Z'},
                           {132, 132},
                           {'1', '1'},
                           {'Y', 'Y'},
                           {'{', '{'},
                           {'`', '`'},
                           {0, 0}}) {
        // Only 'a' to 'z' change: the neighbours '`' and '{', byte 132 and 0 stay as they are.
        EXPECT_EQ(Console::upperCase(static_cast<std::uint8_t>(in)), out) << in;
    }
}

}  // namespace
}  // namespace zorkat
