/*
 * Checks readLine's line editor. It checks the editing keys and their echo, recall from the
 * previous line with Ctrl-F and Ctrl-D, and the dropping of extended keys and of keys past 126. It
 * also checks wrapping and scrolling of the echo, and what the shared LineBuffer holds afterwards.
 * Each parameterised case first enters "hello", so recall has a previous line to draw on.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScriptedKeys.h"

namespace zorkat {
namespace {

using testing::ConsoleRig;

// Control keys as the bytes readLine receives.
constexpr char ctrlA = 1, ctrlD = 4, ctrlF = 6, bs = 8, tab = 9, lf = 10, ctrlS = 19, esc = 27;
constexpr char ctrlC = 3, ctrlZ = 26;

struct EditCase {
    const char* name;
    // Recall keys in these cases draw on the previous line "hello".
    std::string keys;   // typed after the line "hello" was entered, ending with Enter
    std::string line;   // what readLine returns
    std::string shown;  // row 2 afterwards
};

class LineEditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorKeys, EditTheLineAndItsEcho) {
    const auto& c = GetParam();
    ConsoleRig rig;
    rig.keys.type("hello\r").type(c.keys);
    ASSERT_EQ(rig.console.readLine().view(), "hello");
    EXPECT_EQ(rig.console.readLine().view(), c.line);
    EXPECT_EQ(rig.rowText(2), c.shown);
    // Enter ends the line typed on row 2, so the cursor is always at column 1 of row 3.
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 3}));
}

// Ctrl-S erases one character like Backspace, while Esc and Ctrl-A clear the whole line. Ctrl-F
// copies the rest of the previous line from the current position, so "HE" gives "HEllo". Erased
// bytes stay in the buffer: "abc" overwrote "hel", so after erasing it Ctrl-F gives "abclo".
// Likewise the erased "ld" of "hello, world" comes back.
INSTANTIATE_TEST_SUITE_P(
    Table, LineEditorKeys,
    ::testing::Values(
        EditCase{"Plain", "abc\r", "abc", "abc"}, EditCase{"Backspace", std::string("abc") + bs + "d\r", "abd", "abd"},
        EditCase{"CtrlS", std::string("abc") + ctrlS + ctrlS + "\r", "a", "a"},
        EditCase{"BackspaceOnEmpty", std::string(1, bs) + "x\r", "x", "x"},
        EditCase{"Esc", std::string("abc") + esc + "z\r", "z", "z"},
        EditCase{"CtrlA", std::string("abc") + ctrlA + "\r", "", ""},
        EditCase{"IgnoredControls", std::string("a") + tab + lf + ctrlC + ctrlZ + char(0x1F) + "b\r", "ab", "ab"},
        EditCase{"HighBytes", std::string("\x84\xFA\xFF") + "\r", "\x84\xFA\xFF", "\x84\xFA\xFF"},
        // Recall from the previous line "hello".
        EditCase{"CtrlFCompletes", std::string("HE") + ctrlF + "\r", "HEllo", "HEllo"},
        EditCase{"CtrlFAfterErase", std::string("abc") + bs + bs + bs + ctrlF + "\r", "abclo", "abclo"},
        EditCase{"CtrlDOneByOne", std::string(1, ctrlD) + ctrlD + "\r", "he", "he"},
        EditCase{"CtrlFStopsAtThePreviousEnd", std::string(1, ctrlF) + ctrlD + ctrlF + "!\r", "hello!", "hello!"},
        EditCase{"CtrlFAfterLongerLine", std::string("hello, world") + bs + bs + ctrlF + "\r", "hello, world",
                 "hello, world"}),
    [](const auto& p) { return std::string(p.param.name); });

// Each extended key is dropped together with its scan code.
TEST(LineEditor, ExtendedKeysAreDroppedWhole) {
    ConsoleRig rig;
    // The scan codes 72 ('H') and 75 ('K') must not turn into typed letters.
    rig.keys.type("a").extended(scan::up).extended(scan::left).extended(scan::f1).type("b").enter();
    EXPECT_EQ(rig.console.readLine().view(), "ab");
}

// Typing "abc" and erasing it leaves those bytes in the buffer, so Ctrl-F restores them even on
// the first line. A fresh console has nothing for Ctrl-F or Ctrl-D to bring back.
TEST(LineEditor, FirstLineOfTheRunHasNothingToBringBack) {
    ConsoleRig rig;
    rig.keys.press(ctrlF).type("abc").press(bs).press(bs).press(bs).press(ctrlF).enter();
    EXPECT_EQ(rig.console.readLine().view(), "abc");
    ConsoleRig fresh;
    fresh.keys.press(ctrlF).press(ctrlD).enter();
    EXPECT_EQ(fresh.console.readLine().view(), "");
}

// Enter alone returns an empty line and still moves to column 1 of the next row.
TEST(LineEditor, EmptyLineReturnsEmptyAndMovesToTheNextRow) {
    ConsoleRig rig;
    rig.console.moveCursor(30, 7);
    rig.keys.enter();
    EXPECT_TRUE(rig.console.readLine().empty());
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 8}));
}

// The line holds 126 bytes. Both 'X' and 'Y' are dropped, and the bell count stays at 0.
TEST(LineEditor, The127thPrintableKeyIsDroppedSilently) {
    ConsoleRig rig;
    std::string typed(126, 'a');
    rig.keys.type(typed).type("XY").enter();
    const ByteString line = rig.console.readLine();
    EXPECT_EQ(line.view(), typed);
    EXPECT_EQ(rig.display.bells, 0);
    // 126 characters from column 1 of row 1: row 1 full, 46 on row 2, then CR LF to row 3.
    EXPECT_EQ(rig.rowText(2), std::string(46, 'a'));
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 3}));
}

// Starting at column 78 of the last row, "abc" fills columns 78 to 80. 'd' wraps to a new row, and
// the echo uses the current attribute: text 11 on background 0 gives 0x0B.
TEST(LineEditor, EchoWrapsAndScrollsInTheCurrentAttribute) {
    ConsoleRig rig;
    rig.console.setTextColour(11);
    rig.console.moveCursor(78, 25);
    rig.keys.type("abcd").enter();
    EXPECT_EQ(rig.console.readLine().view(), "abcd");
    EXPECT_EQ(rig.textAt(78, 23, 3), "abc");  // scrolled twice: once by the wrap, once by Enter
    EXPECT_EQ(rig.textAt(1, 24, 1), "d");
    EXPECT_EQ(rig.console.attributeAt(1, 24), 0x0B);
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 25}));
}

TEST(LineEditor, ErasingACharacterAboveBlanksColumnOneInstead) {
    ConsoleRig rig;
    // 'x' goes to column 79 and 'y' to column 80, and 'z' wraps to column 1 of row 4.
    rig.console.moveCursor(79, 3);
    rig.keys.type("xyz").press(bs).press(bs).enter();
    EXPECT_EQ(rig.console.readLine().view(), "x");
    // 'y' stood in column 80 of row 3 and stays visible; column 1 of row 4 held 'z' and was blanked.
    EXPECT_EQ(rig.textAt(79, 3, 2), "xy");
    EXPECT_EQ(rig.textAt(1, 4, 2), "  ");
}

// After "hey", the buffer holds CR LF. The high-water mark is 5: three typed bytes plus the two
// line-end bytes.
TEST(LineEditor, LineBufferKeepsTheEndAndTheHighWaterMark) {
    ConsoleRig rig("hey\r");
    rig.console.readLine();
    const LineBuffer& buffer = rig.console.lineBuffer();
    EXPECT_EQ(std::string(buffer.bytes.begin(), buffer.bytes.begin() + 5), "hey\r\n");
    EXPECT_EQ(buffer.highWater, 5u);
}

}  // namespace
}  // namespace zorkat
