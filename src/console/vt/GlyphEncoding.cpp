#include "GlyphEncoding.h"

#include <array>

#include "Cp437.h"
#include "SingleByteCharset.h"
#include "Utf8.h"

namespace zorkat::terminal {

namespace {
// Stand-ins for the symbol glyphs 0-31, taken from the printable part of code page 437.
constexpr std::array<std::uint8_t, 32> printableStandIn = {
    ' ',  'o', 'o',  'v', 0xFE, '+', '+',  0xF9,  // blank ☺ ☻ ♥ ♦ ♣ ♠ •
    0xDB, 'o', 0xDB, 'o', 'o',  'd', 'd',  '*',   // ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    '>',  '<', 0xB3, '!', 'P',  'S', 0xDC, 0xB3,  // ► ◄ ↕ ‼ ¶ § ▬ ↨
    '^',  'v', '>',  '<', 0xC0, '-', '^',  'v',   // ↑ ↓ → ← ∟ ↔ ▲ ▼
};
constexpr std::uint8_t houseStandIn = '^';  // ⌂
}  // namespace

void appendGlyph(std::string& out, std::uint8_t glyph, Charset charset, const SingleByteCharset* singleByte) {
    if (charset == Charset::utf8) {
        // NUL goes out as a space, whatever the table maps byte 0 to.
        appendUtf8(out, glyph == 0 ? U' ' : cp437::toUnicode[glyph]);
        return;
    }
    // A singleByte charset given no table falls through to the raw cp437 path below.
    if (charset == Charset::singleByte && singleByte != nullptr) {
        out.push_back(static_cast<char>(singleByte->shown[glyph]));
        return;
    }
    if (glyph < 32) glyph = printableStandIn[glyph];
    // 127 is DEL, which a terminal treats as a control code, so it is swapped too.
    if (glyph == 127) glyph = houseStandIn;
    out.push_back(static_cast<char>(glyph));
}

}  // namespace zorkat::terminal
