#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "Cp437.h"
#include "Cp437Fold.h"
#include "Cp437FoldTable.h"

namespace {

using zorkat::cp437::foldFromUnicode;

struct Case {
    char32_t typed;
    std::optional<std::uint8_t> stored;
};

TEST(Cp437Fold, LettersTheCodePageHasStayThemselves) {
    const Case cases[] = {{U'é', 0x82}, {U'ü', 0x81}, {U'ñ', 0xA4}, {U'Å', 0x8F}, {U'æ', 0x91}, {U'ß', 0xE1},
                          {U'£', 0x9C}, {U'A', 'A'},  {U'~', '~'},  {U'─', 0xC4}, {U'α', 0xE0}, {U'\u00A0', 0xFF}};
    for (const Case& c : cases) {
        EXPECT_EQ(foldFromUnicode(c.typed), c.stored) << "U+" << std::hex << static_cast<unsigned>(c.typed);
    }
}

TEST(Cp437Fold, OtherLettersBecomeTheirNearestLetter) {
    // clang-format off
    const Case cases[] = {
        // canonical decompositions, followed until the code page has the letter
        {U'ż', 'z'}, {U'ć', 'c'}, {U'ő', 'o'}, {U'ř', 'r'}, {U'ş', 's'}, {U'ț', 't'}, {U'ā', 'a'}, {U'ę', 'e'},
        {U'Ž', 'Z'}, {U'Ş', 'S'}, {U'İ', 'I'}, {U'ğ', 'g'}, {U'Ÿ', 'Y'}, {U'À', 'A'}, {U'ì', 0x8D},
        {U'ǖ', 0x81},  // u with diaeresis and macron: ü, which the code page has
        {U'ế', 0x88},  // e with circumflex and acute: ê
        {U'ẛ', 's'},   // long s with dot: long s, then the named list
        // the named list: letters that do not decompose
        {U'Ł', 'L'}, {U'ł', 'l'}, {U'Ø', 'O'}, {U'ø', 'o'}, {U'Đ', 'D'}, {U'đ', 'd'}, {U'Ħ', 'H'}, {U'ħ', 'h'},
        {U'ı', 'i'}, {U'ŀ', 'l'}, {U'ŧ', 't'}, {U'Þ', 'T'}, {U'ð', 'd'}, {U'Œ', 'O'}, {U'ẞ', 0xE1},
        // typographic marks
        {U'’', '\''}, {U'‘', '\''}, {U'‚', '\''}, {U'′', '\''}, {U'“', '"'}, {U'”', '"'}, {U'„', '"'},
        {U'″', '"'}, {U'–', '-'}, {U'—', '-'}, {U'−', '-'}};
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(foldFromUnicode(c.typed), c.stored) << "U+" << std::hex << static_cast<unsigned>(c.typed);
    }
}

TEST(Cp437Fold, EverythingElseIsRefused) {
    // clang-format off
    const char32_t refused[] = {
        U'\0',     U'\x01',  U'\x1B',  U'\x7F', U'\u0085', U'\u009F',  // controls: the callers read those as keys
        U'\u0301',                                                    // a combining accent on its own
        U'Ж',      U'λ',     U'א',     U'中',   U'€',      U'©',      U'…',  U'×',  U'ǆ',
        U'😀',     U'\uFFFD', U'\U0010FFFF'};
    // clang-format on
    for (char32_t c : refused) {
        EXPECT_EQ(foldFromUnicode(c), std::nullopt) << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

// Every entry lands on a byte whose glyph is not a control picture, and no entry shadows a glyph
// the code page has itself.
TEST(Cp437Fold, TableIsSortedAndLandsOnPrintableGlyphs) {
    const auto& table = zorkat::cp437::foldTable;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(table[i - 1].character, table[i].character);
        }
        EXPECT_FALSE(zorkat::cp437::fromUnicode(table[i].character).has_value());
        EXPECT_GE(table[i].byte, 0x20);
        EXPECT_NE(table[i].byte, 0x7F);
    }
}

}  // namespace
