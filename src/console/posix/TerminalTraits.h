#pragma once
// What the environment says about the terminal: its character set and how many colours it takes.
#include <string_view>

#include "ColourSequences.h"
#include "GlyphEncoding.h"

namespace zorkat::terminal {

// UTF-8 when the locale's character set is UTF-8 (the locale is taken from the environment), or,
// where the system lacks that locale, when its name says UTF-8.
Charset charsetOfLocale();
// Whether a locale name's codeset is UTF-8: en_US.UTF-8, de_DE.utf8, sv_SE.UTF-8@euro.
bool localeNameSaysUtf8(std::string_view name);
// 24-bit colour when COLORTERM says "truecolor" or "24bit".
ColourDepth colourDepthOf(const char* colorterm);

}  // namespace zorkat::terminal
