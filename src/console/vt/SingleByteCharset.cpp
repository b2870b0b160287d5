#include "SingleByteCharset.h"

#include "Cp437.h"
#include "Cp437Fold.h"
#include "GlyphEncoding.h"

namespace zorkat::terminal {

namespace {

// The nearest ASCII for each glyph 128-255 of code page 437, for sets that lack it.
// clang-format off
constexpr std::array<char, 128> asciiStandIn = {
    'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A',  // Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    'E', 'a', 'A', 'o', 'o', 'o', 'u', 'u', 'y', 'O', 'U', 'c', 'L', 'Y', 'P', 'f',  // É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    'a', 'i', 'o', 'u', 'n', 'N', 'a', 'o', '?', '-', '-', '?', '?', '!', '<', '>',  // á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    '.', ':', '#', '|', '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+',  // ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    '+', '+', '+', '+', '-', '+', '+', '+', '+', '+', '+', '+', '+', '=', '+', '+',  // └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '#', '#', '#', '#', '#',  // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    'a', 's', 'G', 'n', 'E', 'o', 'u', 't', 'O', 'O', 'O', 'd', '8', 'o', 'e', 'n',  // α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    '=', '+', '>', '<', '(', ')', '/', '~', 'o', '.', '.', 'v', 'n', '2', '#', ' ',  // ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp
};
// clang-format on

}  // namespace

SingleByteCharset singleByteCharsetOf(const std::array<char32_t, 128>& upperHalf) {
    SingleByteCharset charset;
    for (std::size_t i = 0; i < upperHalf.size(); ++i) {
        if (upperHalf[i] == 0) continue;
        if (auto byte = cp437::foldFromUnicode(upperHalf[i])) charset.typed[i] = *byte;
    }
    for (std::size_t glyph = 0; glyph < charset.shown.size(); ++glyph) {
        // The symbols 0-31 and the house go out as the printable glyphs code page 437 output uses.
        std::string standIn;
        appendGlyph(standIn, static_cast<std::uint8_t>(glyph), Charset::cp437);
        const auto printable = static_cast<std::uint8_t>(standIn[0]);
        if (printable < 0x80) {
            charset.shown[glyph] = printable;
            continue;
        }
        charset.shown[glyph] = static_cast<std::uint8_t>(asciiStandIn[printable - 0x80]);
        for (std::size_t i = 0; i < upperHalf.size(); ++i) {
            if (upperHalf[i] == cp437::toUnicode[printable]) charset.shown[glyph] = static_cast<std::uint8_t>(0x80 + i);
        }
    }
    return charset;
}

}  // namespace zorkat::terminal
