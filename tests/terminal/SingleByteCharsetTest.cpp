// Single-byte terminals other than code page 437: the locale's set read with iconv, typed bytes
// folded into code page 437, and glyphs shown as the set's own letters or the nearest ASCII.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyDecoder.h"
#include "SingleByteCharset.h"
#include "TerminalTraits.h"
#include "TypedKeys.h"

namespace zorkat::terminal {
namespace {

// Throws instead of returning an empty set, so a codeset that this system's iconv lacks fails the
// calling test with the codeset's name rather than letting it compare against a table that was
// never built.
SingleByteCharset charsetNamed(const char* codeset) {
    const auto upper = upperHalfOf(codeset);
    if (!upper) throw std::runtime_error(std::string("iconv does not know ") + codeset);
    return singleByteCharsetOf(*upper);
}

// The accepted names are single-byte sets other than code page 437. The refused names cover
// multibyte sets (UTF-8, EUC-JP), plain ASCII, code page 437 itself and an unknown name, and
// upperHalfOf yields nothing for each of these.
TEST(SingleByteCharset, OnlySingleByteSetsOtherThanCodePage437Count) {
    for (const char* codeset : {"ISO-8859-1", "ISO-8859-2", "ISO-8859-15", "CP1250", "CP1252", "KOI8-R"}) {
        EXPECT_TRUE(upperHalfOf(codeset)) << codeset;
    }
    for (const char* codeset : {"UTF-8", "ANSI_X3.4-1968", "IBM437", "EUC-JP", "no such set"}) {
        EXPECT_FALSE(upperHalfOf(codeset)) << codeset;
    }
}

// One typed byte from the upper half of a set, paired with the code page 437 byte it must be
// stored as.
struct Typed {
    std::uint8_t byte;
    std::uint8_t stored;  // 0: refused
};

TEST(SingleByteCharset, TypedBytesAreFoldedIntoCodePage437) {
    // clang-format off
    const std::vector<std::pair<const char*, std::vector<Typed>>> sets = {
        {"ISO-8859-1", {{0xFC, 0x81}, {0xE9, 0x82}, {0xDF, 0xE1}, {0xD8, 'O'}, {0xF0, 'd'}, {0xC3, 'A'}, {0xA3, 0x9C},
                        {0xA4, 0}, {0x85, 0}, {0xA9, 0}}},
        {"ISO-8859-2", {{0xA3, 'L'}, {0xB3, 'l'}, {0xBF, 'z'}, {0xF5, 'o'}, {0xF8, 'r'}, {0xFC, 0x81}, {0xE9, 0x82},
                        {0xAA, 'S'}, {0xDE, 'T'}}},
        {"CP1252", {{0x92, '\''}, {0x93, '"'}, {0x96, '-'}, {0x9C, 'o'}, {0x80, 0}}},
        {"KOI8-R", {{0xC1, 0}, {0x80, 0xC4}, {0x9C, 0xF8}}},  // Cyrillic refused; its line and degree glyphs kept
    };
    // clang-format on
    for (const auto& [codeset, cases] : sets) {
        const SingleByteCharset charset = charsetNamed(codeset);
        for (const Typed& c : cases) {
            // The typed table covers only bytes 0x80 to 0xFF, so the index is the byte minus 0x80.
            // For example, Latin-1 ü, 0xFC, is read at index 0x7C and must hold 0x81.
            EXPECT_EQ(charset.typed[c.byte - 0x80u], c.stored) << codeset << " byte " << std::hex << +c.byte;
        }
    }
}

// The shown table is indexed by a code page 437 glyph and gives the byte to send. For example, å
// (0x86) is 0xE5 in Latin-1, but Latin-2 lacks it and gets 'a'.
TEST(SingleByteCharset, GlyphsShowAsTheSetsOwnOrTheNearestAscii) {
    struct Shown {
        std::uint8_t glyph;
        std::uint8_t latin1;
        std::uint8_t latin2;
    };
    const Shown cases[] = {
        {0x81, 0xFC, 0xFC},  // ü: both have it
        {0x86, 0xE5, 'a'},   // å: Latin-1 only
        {0xE1, 0xDF, 0xDF},  // ß
        {0xF8, 0xB0, 0xB0},  // °
        {0xC4, '-', '-'},    // ─
        {0xCD, '=', '='},    // ═
        {0xB3, '|', '|'},    // │
        {0xBA, '|', '|'},    // ║
        {0xDA, '+', '+'},    // ┌
        {0xCE, '+', '+'},    // ╬
        {0xDB, '#', '#'},    // █
        {0xDF, '#', '#'},    // ▀
        {0xB0, '.', '.'},    // ░
        {0xB1, ':', ':'},    // ▒
        {0xB2, '#', '#'},    // ▓
        {0x10, '>', '>'},    // ►
        {0x7F, '^', '^'},    // ⌂
        {'A', 'A', 'A'},
    };
    const SingleByteCharset latin1 = charsetNamed("ISO-8859-1");
    const SingleByteCharset latin2 = charsetNamed("ISO-8859-2");
    for (const Shown& c : cases) {
        EXPECT_EQ(latin1.shown[c.glyph], c.latin1) << "glyph " << std::hex << +c.glyph;
        EXPECT_EQ(latin2.shown[c.glyph], c.latin2) << "glyph " << std::hex << +c.glyph;
    }
    // Never a control byte: a C1 code would be acted on, not shown.
    for (std::size_t glyph = 1; glyph < 256; ++glyph) {
        // Masking with 0xE0 and comparing to 0x80 rejects 0x80 to 0x9F, the C1 range. Together
        // with the other two tests, this leaves only printable bytes. Glyph 0 is left out of the
        // loop.
        EXPECT_TRUE(latin2.shown[glyph] >= 0x20 && latin2.shown[glyph] != 0x7F && (latin2.shown[glyph] & 0xE0) != 0x80)
            << glyph;
    }
}

// With utf8 off, typed bytes go through the Latin-2 table. Ł (0xA3) folds to 'L' and ü to 0x81,
// while the expected list holds no key for ¤ (0xA4) or for Esc followed by 0xFC.
TEST(SingleByteCharset, TheDecoderReadsTypedBytesThroughIt) {
    KeyDecoderOptions options;
    options.utf8 = false;
    options.singleByte = std::make_shared<const SingleByteCharset>(charsetNamed("ISO-8859-2"));
    TypedKeys typed(options);
    const std::uint8_t bytes[] = {0xA3, 'u', 0xA4, 0xFC, 0x1B, 0xFC, 'x'};  // Ł u ¤ ü, Alt-ü, x
    typed.receive(bytes);
    typed.endBurst();
    std::vector<std::uint8_t> keys;
    while (auto key = typed.takeKey()) keys.push_back(key->character);
    EXPECT_EQ(keys, (std::vector<std::uint8_t>{'L', 'u', 0x81, 'x'}));
}

}  // namespace
}  // namespace zorkat::terminal
