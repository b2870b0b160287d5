#pragma once
// What a typed character is stored as: the one code page 437 byte that stands for it. Every edge
// (the terminal's UTF-8 and single-byte input, the Windows console's key records, the web page)
// reads typed text through this one lookup, so the same name gives the same file everywhere.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "Cp437.h"
#include "Cp437FoldTable.h"

namespace zorkat::cp437 {

// The code page 437 byte that `character` is stored as: its own glyph where the code page has one
// (é, ü, ñ, Å, ß, £, the box-drawing characters, and ASCII 32-126 as itself); otherwise, for a
// Latin letter, the nearest letter the code page has (ż → z, ő → o, Ł → L, ǖ → ü); for a
// typographic mark its plain form (’ → ', “ → ", – → -). Nothing for anything else (other
// scripts, emoji, symbols without a near letter, and the control characters 0-31 and 127, which
// the callers read as keys). One character in, one byte out.
constexpr std::optional<std::uint8_t> foldFromUnicode(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
    if (character < 0xA0) return std::nullopt;  // controls, DEL and the C1 controls
    if (auto byte = fromUnicode(character)) return byte;
    const auto found = std::lower_bound(foldTable.begin(), foldTable.end(), character,
                                        [](const FoldEntry& entry, char32_t c) { return entry.character < c; });
    if (found != foldTable.end() && found->character == character) return found->byte;
    return std::nullopt;
}

}  // namespace zorkat::cp437
