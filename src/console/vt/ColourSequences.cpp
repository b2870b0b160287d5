/*
 * Builds SGR colour parameters from PC colour numbers, either as 16-colour indexes reordered from
 * blue-green-red or as 24-bit values from the VGA palette.
 */
#include "ColourSequences.h"

namespace zorkat::terminal {

namespace {
std::string trueColourParameter(const char* introducer, std::uint8_t colour) {
    const Rgb& rgb = vgaPalette[colour & 15u];
    return std::string(introducer) + ";2;" + std::to_string(rgb.red) + ';' + std::to_string(rgb.green) + ';' +
           std::to_string(rgb.blue);
}
}  // namespace

std::string foregroundParameter(std::uint8_t colour, ColourDepth depth) {
    if (depth == ColourDepth::trueColour) return trueColourParameter("38", colour);
    // Bright blue, 9: bit 8 gives base 90, 9 & 7 = 1 maps to index 4, so "94".
    const int base = (colour & 8u) != 0 ? 90 : 30;
    return std::to_string(base + sgrIndexOfPcColour[colour & 7u]);
}

std::string backgroundParameter(std::uint8_t colour, ColourDepth depth) {
    // Masked to 0-7 here too, so a bright background bit never reaches the palette.
    if (depth == ColourDepth::trueColour) return trueColourParameter("48", colour & 7u);
    return std::to_string(40 + sgrIndexOfPcColour[colour & 7u]);
}

}  // namespace zorkat::terminal
