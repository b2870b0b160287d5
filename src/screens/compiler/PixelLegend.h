#pragma once
// The codes of a [pixels] map, one row each: the only place they are defined. The compiler reads
// them from here and docs/pictures.md lists the same rows (a test holds the two together).
#include <array>
#include <cstdint>

namespace zorkat::pictures {

// A pixel is half a cell: a cell is one pixel wide and two pixels tall. By its glyph a code is
//   a blank   no pixel; a cell of two is left to the layers underneath, beside a pixel it is black
//   █         a pixel in the foreground colour; the compiler pairs the two pixels of a cell into
//             ▀, ▄ or █, and two colours need one of them light grey to become the background
//   any other a whole cell of that glyph and those colours; both pixels of the cell carry the code
struct PixelCode {
    char32_t code;
    std::uint8_t glyph;
    std::uint8_t foreground;
    std::uint8_t background;
};

inline constexpr std::uint8_t noPixelGlyph = 32, pixelGlyph = 219;

inline constexpr std::array<PixelCode, 19> pixelLegend{{
    {U'.', noPixelGlyph, 0, 0}, {U'W', pixelGlyph, 15, 0},  // white
    {U'g', pixelGlyph, 7, 0},                               // light grey
    {U'd', pixelGlyph, 8, 0},                               // dark grey
    {U'y', pixelGlyph, 14, 0},                              // yellow
    {U'o', pixelGlyph, 6, 0},                               // brown
    {U'1', 176, 15, 7},  // ░ ▒ ▓ white on light grey: the ramp from light grey up to white
    {U'2', 177, 15, 7},         {U'3', 178, 15, 7},
    {U'4', 176, 8, 7},  // ░ ▒ ▓ dark grey on light grey: the ramp from light grey down to dark grey
    {U'5', 177, 8, 7},          {U'6', 178, 8, 7},
    {U'7', 176, 8, 0},  // ░ ▒ ▓ dark grey on black
    {U'8', 177, 8, 0},          {U'9', 178, 8, 0},
    {U'[', 221, 15, 0},                             // ▌ ▐ white on black
    {U']', 222, 15, 0},         {U'{', 221, 7, 0},  // ▌ ▐ light grey on black
    {U'}', 222, 7, 0},
}};

// The legend's row of `code`, or null when the legend has none.
constexpr const PixelCode* pixelCode(char32_t code) {
    for (const PixelCode& row : pixelLegend) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace zorkat::pictures
