#pragma once
// SGR parameters for the PC's colours. The PC numbers its colours blue-green-red (1 blue, 4 red,
// 6 brown); SGR numbers them red-green-blue, so the eight base colours are reordered.
#include <array>
#include <cstdint>
#include <string>

namespace zorkat::terminal {

enum class ColourDepth {
    sgr16,      // the 16 standard colours: 30-37/40-47, bright foregrounds 90-97
    trueColour  // the exact VGA palette as 24-bit colour
};

struct Rgb {
    std::uint8_t red, green, blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr std::array<Rgb, 16> vgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The SGR colour index (0-7) of each PC base colour.
inline constexpr std::array<std::uint8_t, 8> sgrIndexOfPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The parameter that sets foreground `colour` (0-15), e.g. "34", "94" or "38;2;0;0;170".
std::string foregroundParameter(std::uint8_t colour, ColourDepth depth);
// The parameter that sets background `colour` (0-7).
std::string backgroundParameter(std::uint8_t colour, ColourDepth depth);

}  // namespace zorkat::terminal
