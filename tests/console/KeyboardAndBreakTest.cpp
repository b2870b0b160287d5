/*
 * Drives the Console through ConsoleRig's scripted keys and checks the following: readKey's key
 * codes, how paste marks are handled, the frame drawn before each wait, the text of a run-time
 * error, and where a raised break request is acted on. A break throws BreakStop. It lowers the
 * flag, drops the type-ahead and leaves "^C" plus a line end on the screen. Parameterised suites
 * run the break check once for each console operation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScriptedKeys.h"

namespace zorkat {
namespace {

using testing::ConsoleRig;

// An extended key reads as two keys, 0 and then its scan code: 72 for up and 80 for down.
TEST(ReadKey, CharacterKeysAndTwoPartExtendedKeysInTypingOrder) {
    ConsoleRig rig;
    rig.keys.type("a").extended(scan::up).press(27).extended(scan::down).press(3);
    EXPECT_EQ(rig.console.readKey(), 'a');
    EXPECT_EQ(rig.console.readKey(), 0);
    EXPECT_EQ(rig.console.readKey(), 72);
    EXPECT_EQ(rig.console.readKey(), 27);
    EXPECT_EQ(rig.console.readKey(), 0);
    EXPECT_EQ(rig.console.readKey(), 80);
    EXPECT_EQ(rig.console.readKey(), 3);  // Ctrl-C is an ordinary key
    EXPECT_EQ(rig.keys.remaining(), 0u);
}

// Paste marks are no keys: a title waiting for any key gets the first pasted character. Refused,
// a pasted key (an extended one whole) is passed over for the typed key after its paste.
TEST(ReadKey, PasteMarksAreNoKeysAndRefusedPastedKeysAreNotRead) {
    ConsoleRig rig;
    rig.keys.paste("a").paste("").type("b");
    EXPECT_EQ(rig.console.readKey(), 'a');
    EXPECT_EQ(rig.console.readKey(), 'b');

    rig.keys.paste("Yy").type("n");
    rig.keys.press(0, 0, KeyMark::pasteStart).extended(scan::up).press(0, 0, KeyMark::pasteEnd).type("N");
    // Refusal is switched on after the keys are already queued, so it is applied when they are
    // read rather than when they are queued.
    rig.console.refusePastedKeys(true);
    EXPECT_EQ(rig.console.readKey(), 'n');
    EXPECT_EQ(rig.console.readKey(), 'N');
    rig.console.refusePastedKeys(false);
    rig.keys.paste("c");
    EXPECT_EQ(rig.console.readKey(), 'c');
    EXPECT_EQ(rig.keys.remaining(), 1u);  // the end mark, passed over with the next key
}

// Exactly one frame is shown per wait. It holds the current cells, with the cursor just past "hi"
// at column 3.
TEST(ReadKey, EveryWaitIsPrecededByAFrame) {
    ConsoleRig rig("xy");
    rig.console.writeText("hi");
    rig.console.readKey();
    EXPECT_EQ(rig.display.frames, 1);
    EXPECT_EQ(rig.display.last, rig.console.cells());
    EXPECT_EQ(rig.display.lastCursor, (Cursor{3, 1}));
    rig.console.readKey();
    EXPECT_EQ(rig.display.frames, 2);
}

// The code is padded to three decimal digits. Segment and offset each take four upper-case hex
// digits, and the line ends in CR LF. The exit status equals the code.
TEST(RunTimeError, LineHasThreeDigitsAndUpperCaseHexPlace) {
    EXPECT_EQ(RunTimeError(5, {0x0003, 0x00AF}).stdoutText(), "Runtime error 005 at 0003:00AF.\r\n");
    EXPECT_EQ(RunTimeError(106, {0x0002, 0x0010}).stdoutText(), "Runtime error 106 at 0002:0010.\r\n");
    EXPECT_EQ(RunTimeError(106, {}).exitStatus(), 106);
    EXPECT_EQ(RunTimeError(255, {0xFFFF, 0xABCD}).stdoutText(), "Runtime error 255 at FFFF:ABCD.\r\n");
}

// A raised break request is acted on at the end of readKey and of the three write operations,
// and nowhere else.
struct BreakPlace {
    const char* name;
    // Whether the operation acts on a raised break request.
    bool looks;
    std::function<void(Console&)> operation;
};

class BreakCheck : public ::testing::TestWithParam<BreakPlace> {};

TEST_P(BreakCheck, OnlyReadKeyAndWritesLookAtTheFlag) {
    const auto& place = GetParam();
    // The two queued keys show whether type-ahead survived the operation. The cursor is moved
    // before the flag is raised, because moveCursor itself does not act on it.
    ConsoleRig rig("kk");
    rig.console.moveCursor(10, 5);
    rig.keys.breakRequest().raise();
    // An operation that ignores the flag must leave it raised and both keys still queued.
    if (!place.looks) {
        place.operation(rig.console);
        EXPECT_TRUE(rig.keys.breakRequest().isRaised());
        EXPECT_EQ(rig.keys.remaining(), 2u);
        return;
    }
    // readKey also ends with remaining 0 here, since the type-ahead is discarded along with the
    // flag.
    EXPECT_THROW(place.operation(rig.console), BreakStop);
    EXPECT_FALSE(rig.keys.breakRequest().isRaised());
    EXPECT_EQ(rig.keys.remaining(), 0u);  // type-ahead discarded
}

// The last argument names each instantiated test after its name field.
INSTANTIATE_TEST_SUITE_P(Places, BreakCheck,
                         ::testing::Values(BreakPlace{"readKey", true, [](Console& c) { c.readKey(); }},
                                           BreakPlace{"writeText", true, [](Console& c) { c.writeText("x"); }},
                                           BreakPlace{"writeNumber", true, [](Console& c) { c.writeNumber(7); }},
                                           BreakPlace{"writeLine", true, [](Console& c) { c.writeLine("x"); }},
                                           BreakPlace{"clearScreen", false, [](Console& c) { c.clearScreen(); }},
                                           BreakPlace{"moveCursor", false, [](Console& c) { c.moveCursor(2, 2); }},
                                           BreakPlace{"setTextColour", false, [](Console& c) { c.setTextColour(4); }},
                                           BreakPlace{"setBackColour", false, [](Console& c) { c.setBackColour(4); }},
                                           BreakPlace{"showScreenImage", false,
                                                      [](Console& c) { c.showScreenImage(ScreenImage{}); }}),
                         [](const auto& p) { return std::string(p.param.name); });

// "^C" follows "menu" in columns 24 and 25, in the current attribute: text 11 on background 4
// gives 0x4B. The cursor then moves to column 1 of the next row. The stop carries status 255 and
// writes nothing to stdout.
TEST(BreakStop, WritesCaretCAndLineEndAtTheCursorAndEndsWith255) {
    ConsoleRig rig;
    rig.console.setTextColour(11);
    rig.console.setBackColour(4);
    rig.console.moveCursor(20, 8);
    rig.console.writeText("menu");
    rig.keys.breakAfter(0);
    const auto stop = testing::stopOf([&] { rig.console.readKey(); });
    ASSERT_TRUE(stop) << "the break request did not stop the program";
    EXPECT_EQ(stop->status, 255);
    EXPECT_EQ(stop->stdoutText, "");
    EXPECT_EQ(rig.textAt(20, 8, 6), "menu^C");
    EXPECT_EQ(rig.console.attributeAt(25, 8), 0x4B);
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 9}));
}

// With breakAfter(2), the break comes once "ab" has been echoed, so "^C" lands right after it and
// the unread 'c' is dropped.
TEST(BreakStop, HonouredWhileALineIsTyped) {
    ConsoleRig rig;
    rig.keys.type("abc");
    rig.keys.breakAfter(2);
    EXPECT_THROW(rig.console.readLine(), BreakStop);
    EXPECT_EQ(rig.textAt(1, 1, 4), "ab^C");
    EXPECT_EQ(rig.keys.remaining(), 0u);
}

}  // namespace
}  // namespace zorkat
