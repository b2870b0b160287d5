#pragma once
// A terminal that speaks a single-byte character set other than code page 437 (ISO-8859-1, -2,
// -15, Windows-1250, -1252, KOI8-R ...), as the locale names it: what its typed bytes 128-255 are
// in code page 437, and how each code page 437 glyph is shown on it. Built once at start-up from
// what each byte means in Unicode; pure, so it is tested as a table.
#include <array>
#include <cstdint>

namespace zorkat::terminal {

struct SingleByteCharset {
    // Byte 128 + i typed: the code page 437 byte it is stored as (folded as every edge folds typed
    // letters: Ł as L), or 0 where the byte means nothing that folds (a control, a symbol).
    std::array<std::uint8_t, 128> typed{};
    // Code page 437 glyph: the byte that shows it. The set's own byte where it has the character
    // (é, ü, ß, °); otherwise the nearest ASCII: a letter without its accent, lines as - | = and
    // corners as +, blocks and shades as # : . (and the symbols 0-31 as their printable stand-ins).
    std::array<std::uint8_t, 256> shown{};
};

// `upperHalf[i]` is the Unicode character of byte 128 + i, or 0 where the set leaves it undefined.
// Bytes below 128 are ASCII.
SingleByteCharset singleByteCharsetOf(const std::array<char32_t, 128>& upperHalf);

}  // namespace zorkat::terminal
