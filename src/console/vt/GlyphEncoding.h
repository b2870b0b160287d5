#pragma once
// How a code page 437 byte reaches the terminal as a glyph.
#include <cstdint>
#include <string>

namespace zorkat::terminal {

enum class Charset {
    utf8,       // the locale speaks UTF-8: every byte as the Unicode character of its glyph
    cp437,      // the bytes as they are, for software that converts code page 437 itself
    singleByte  // the locale's own single-byte set (Latin-1, Latin-2 ...): a SingleByteCharset
};

struct SingleByteCharset;

// Appends the bytes that show `glyph`. In cp437 output the bytes a terminal would act on as
// control codes (0-31 and 127) are replaced by the nearest-looking printable byte. Charset::singleByte
// takes the set's table (`singleByte`); without one it goes out as cp437.
void appendGlyph(std::string& out, std::uint8_t glyph, Charset charset, const SingleByteCharset* singleByte = nullptr);

// Whether the glyph shows nothing but its background (blank, NUL, and the no-break space 255).
constexpr bool isBlankGlyph(std::uint8_t glyph) { return glyph == 0 || glyph == 32 || glyph == 255; }

}  // namespace zorkat::terminal
