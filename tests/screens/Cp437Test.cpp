/*
 * Checks the two-way code page 437 table: toUnicode gives the character for each byte 0–255, and
 * fromUnicode gives the byte for a character, or none. The mapping must be one-to-one and exactly
 * inverted. Printable ASCII and sample symbols, shades and box lines are pinned, and characters
 * outside the table get no byte.
 */
#include <gtest/gtest.h>

#include <set>

#include "Cp437.h"

namespace {

using zorkat::cp437::fromUnicode;
using zorkat::cp437::toUnicode;

TEST(Cp437, EveryByteHasItsOwnCharacterAndComesBack) {
    std::set<char32_t> seen;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t c = toUnicode[static_cast<std::size_t>(byte)];
        // A repeated character would leave fromUnicode unable to return both bytes; ASSERT ends
        // the test before an empty optional is dereferenced.
        EXPECT_TRUE(seen.insert(c).second) << "byte " << byte << " repeats a character";
        ASSERT_TRUE(fromUnicode(c).has_value()) << "byte " << byte;
        EXPECT_EQ(*fromUnicode(c), byte);
    }
}

TEST(Cp437, AsciiIsItself) {
    for (int byte = 32; byte < 127; ++byte)
        EXPECT_EQ(toUnicode[static_cast<std::size_t>(byte)], static_cast<char32_t>(byte));
}

TEST(Cp437, PcSymbolsAndGraphics) {
    struct Entry {
        int byte;
        char32_t character;
    };
    const Entry entries[] = {
        {1, U'☺'},   {3, U'♥'},   {16, U'►'},  {17, U'◄'},  {30, U'▲'},  {31, U'▼'},  {127, U'⌂'},      {128, U'Ç'},
        {155, U'¢'}, {158, U'₧'}, {169, U'⌐'}, {176, U'░'}, {177, U'▒'}, {178, U'▓'}, {179, U'│'},      {191, U'┐'},
        {192, U'└'}, {196, U'─'}, {217, U'┘'}, {218, U'┌'}, {219, U'█'}, {220, U'▄'}, {221, U'▌'},      {222, U'▐'},
        {223, U'▀'}, {225, U'ß'}, {237, U'φ'}, {249, U'∙'}, {250, U'·'}, {254, U'■'}, {255, U'\u00A0'},
    };
    for (const auto& entry : entries) {
        EXPECT_EQ(toUnicode[static_cast<std::size_t>(entry.byte)], entry.character) << "byte " << entry.byte;
    }
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
    EXPECT_FALSE(fromUnicode(U'€').has_value());
    EXPECT_FALSE(fromUnicode(U'ã').has_value());
    // U+2500 + 0x100 is U+2600, a character the table does not hold.
    EXPECT_FALSE(fromUnicode(U'\u2500' + 0x100).has_value());
    EXPECT_FALSE(fromUnicode(U'\r').has_value());
}

}  // namespace
