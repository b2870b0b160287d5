/*
 * Checks that setTextColour and setBackColour change only their own bits of the text attribute.
 * Bits 0 to 3 hold the foreground, bits 4 to 6 the background and bit 7 the blink. It also checks
 * that a console opened with a starting attribute drops that attribute's blink bit.
 */
#include <gtest/gtest.h>

#include "ScriptedKeys.h"

namespace zorkat {
namespace {

struct ColourCase {
    TextAttribute before;
    bool text;  // setTextColour, otherwise setBackColour
    std::uint8_t argument;
    TextAttribute after;
};

class ColourOperations : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourOperations, ChangeOnlyTheirOwnBits) {
    const auto& c = GetParam();
    testing::ConsoleRig rig;
    // The attribute `before` is reached through the public operations alone. The text colour
    // argument is the low four bits, plus 16 when the blink bit is set. For example, 0x83 gives
    // setTextColour(19).
    rig.console.setBackColour(static_cast<std::uint8_t>(backgroundOf(c.before)));
    rig.console.setTextColour(static_cast<std::uint8_t>((c.before & 0x0F) | (c.before & 0x80 ? 16 : 0)));
    ASSERT_EQ(rig.console.textAttribute(), c.before);
    if (c.text) {
        rig.console.setTextColour(c.argument);
    } else {
        rig.console.setBackColour(c.argument);
    }
    EXPECT_EQ(rig.console.textAttribute(), c.after);
}

// A text colour from 16 to 31 sets the blink bit, so 16 gives 0x80 (black, blinking), while 0 to
// 15 clears it. 255 on 0x4E keeps background 4 and gives 0xCF. A back colour keeps only its low
// three bits, so 12 becomes 4, giving 0x47.
INSTANTIATE_TEST_SUITE_P(Table, ColourOperations,
                         ::testing::Values(ColourCase{7, true, 131, 131},      // blinking cyan
                                           ColourCase{7, true, 16, 128},       // blinking black
                                           ColourCase{79, true, 11, 75},       // light cyan on red, no blink
                                           ColourCase{0x83, true, 14, 0x0E},   // 0 to 15 switches blink off
                                           ColourCase{0x4E, true, 255, 0xCF},  // background kept under blink
                                           ColourCase{7, false, 12, 0x47},     // only the low three bits: red
                                           ColourCase{0x8B, false, 4, 0xCB},   // foreground and blink kept
                                           ColourCase{0x4B, false, 0, 0x0B}));

// 0x9E loses bit 7 and becomes 0x1E. The bottom-right cell shows that the whole screen took that
// attribute.
TEST(ConsoleOpening, TakesTheStartingAttributeWithoutBlink) {
    testing::ConsoleRig rig({}, 0x9E);
    EXPECT_EQ(rig.console.textAttribute(), 0x1E);
    EXPECT_EQ(rig.console.attributeAt(80, 25), 0x1E);
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 1}));
}

}  // namespace
}  // namespace zorkat
