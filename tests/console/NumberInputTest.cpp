/*
 * Checks readNumber and parseNumberWord. It checks decimal and '$' hex words with an optional
 * sign, and that the value returned is the low 16 bits of a 32-bit result. It checks error 106 for
 * malformed or out-of-range words, and that the rest of the line is discarded. It also checks that
 * empty lines are waited past and that input is echoed through the line editor.
 */
#include <gtest/gtest.h>

#include <string>

#include "NumberWord.h"
#include "ScriptedKeys.h"

namespace zorkat {
namespace {

using testing::ConsoleRig;

struct NumberCase {
    std::string typed;  // every line ends with Enter
    std::int16_t value;
};

class ReadNumberAccepts : public ::testing::TestWithParam<NumberCase> {};

// The word is parsed to 32 bits and its low 16 bits are kept, read as signed.
TEST_P(ReadNumberAccepts, LowSixteenBitsOfTheWord) {
    ConsoleRig rig(GetParam().typed);
    const NumberEntry entry = rig.console.readNumber();
    EXPECT_EQ(entry.error, 0);
    EXPECT_EQ(entry.value, GetParam().value);
    EXPECT_EQ(rig.keys.remaining(), 0u);
}

// 70000 is 0x11170, whose low half 0x1170 is 4464. 2147483647 is 0x7FFFFFFF, which gives -1.
// -2147483647 is 0x80000001, which gives 1. Only the first word counts, as "7 8" and "3 junk here"
// show.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadNumberAccepts,
    ::testing::Values(NumberCase{"  42\r", 42}, NumberCase{"+7\r", 7}, NumberCase{"-12\r", -12},
                      NumberCase{"$1F\r", 31}, NumberCase{"$1f\r", 31}, NumberCase{"-$10\r", -16},
                      NumberCase{"7 8\r", 7}, NumberCase{"70000\r", 4464}, NumberCase{"$FFFF\r", -1},
                      NumberCase{"$10\r", 16}, NumberCase{"2147483647\r", -1}, NumberCase{"-2147483647\r", 1},
                      NumberCase{"$FFFFFFFF\r", -1},
                      NumberCase{"$00000000000000000000000000000001F\r", 0},  // 33rd byte onwards passed over
                      NumberCase{std::string(32, '0') + "5\r", 0},
                      NumberCase{"\r   \r15\r", 15},  // empty and blank lines: it waits for another line
                      NumberCase{"3 junk here\r", 3}, NumberCase{"0\r", 0}, NumberCase{"-0\r", 0}));

class ReadNumberRejects : public ::testing::TestWithParam<std::string> {};

TEST_P(ReadNumberRejects, ReportsError106) {
    ConsoleRig rig(GetParam() + "\r");
    EXPECT_EQ(rig.console.readNumber().error, 106);
}

// Anything after the digits, or a sign in the wrong place, is rejected. So is a decimal value
// outside -2147483647 to 2147483647, or hex wider than 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, ReadNumberRejects,
                         ::testing::Values("12a", "+", "-", "$", "1.5", "--3", "2147483648", "-2147483648", "+-1", "-$",
                                           "$G", "$100000000", "abc", "$-1", "1$"));

// The unread "6 7" is dropped, so the second call reads the next line.
TEST(ReadNumber, RestOfTheLineIsDiscardedAndTheNextReadStartsAnew) {
    ConsoleRig rig("5 6 7\r8\r");
    EXPECT_EQ(rig.console.readNumber().value, 5);
    EXPECT_EQ(rig.console.readNumber().value, 8);
}

// "19", Backspace, "2" is edited to "12" before parsing, and Enter moves the cursor to the next
// row.
TEST(ReadNumber, EchoesThroughTheLineEditor) {
    ConsoleRig rig;
    rig.console.moveCursor(22, 23);
    rig.keys.type("19").press(8).type("2").enter();
    EXPECT_EQ(rig.console.readNumber().value, 12);
    EXPECT_EQ(rig.textAt(22, 23, 2), "12");
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 24}));
}

// A nine-digit hex word passes only if its top digit is 0, so "$1FFFFFFFF" fails. "$80000000"
// fills all 32 bits and becomes negative.
TEST(NumberWord, HexMayFillButNotOverflow32Bits) {
    EXPECT_EQ(parseNumberWord("$7FFFFFFF"), 2147483647);
    EXPECT_EQ(parseNumberWord("$80000000"), static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(parseNumberWord("$0FFFFFFFF"), -1);  // a leading zero pushes no set bit out
    EXPECT_FALSE(parseNumberWord("$1FFFFFFFF").has_value());
}

}  // namespace
}  // namespace zorkat
