#pragma once
// The attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink. Colours are numbered
// as in the PC text palette.
#include <cstdint>

namespace zorkat {

using TextAttribute = std::uint8_t;

namespace colour {
inline constexpr std::uint8_t black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6, lightGrey = 7,
                              darkGrey = 8, lightBlue = 9, lightGreen = 10, lightCyan = 11, lightRed = 12,
                              lightMagenta = 13, yellow = 14, white = 15;
}  // namespace colour

inline constexpr std::uint8_t blinkBit = 0x80;

constexpr std::uint8_t foregroundOf(TextAttribute a) { return a & 0x0F; }
constexpr std::uint8_t backgroundOf(TextAttribute a) { return (a >> 4) & 0x07; }
constexpr bool blinks(TextAttribute a) { return (a & blinkBit) != 0; }
constexpr TextAttribute makeAttribute(std::uint8_t fore, std::uint8_t back) {
    return static_cast<TextAttribute>((fore & 0x0F) | ((back & 0x07) << 4));
}

// Any value of 16 or more means "this foreground, blinking": the low four bits and the blink bit.
constexpr TextAttribute withTextColour(TextAttribute current, std::uint8_t colour) {
    if ((colour & 0xF0) != 0) colour = static_cast<std::uint8_t>((colour & 0x0F) | blinkBit);
    return static_cast<TextAttribute>((current & 0x70) | colour);
}

// Only the low three bits of the argument count: a background can only be 0 to 7.
constexpr TextAttribute withBackColour(TextAttribute current, std::uint8_t colour) {
    return static_cast<TextAttribute>((current & 0x8F) | ((colour & 0x07) << 4));
}

}  // namespace zorkat
