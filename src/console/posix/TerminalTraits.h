#pragma once
// What the environment says about the terminal: its character set and how many colours it takes.
#include <string_view>

#include "ColourSequences.h"
#include "GlyphEncoding.h"

namespace zorkat::terminal {

// UTF-8 when the locale's character set is UTF-8 (the locale is taken from the environment).
Charset charsetOfLocale();
// 24-bit colour when COLORTERM says "truecolor" or "24bit".
ColourDepth colourDepthOf(const char* colorterm);

}  // namespace zorkat::terminal
