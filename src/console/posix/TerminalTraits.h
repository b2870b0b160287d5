#pragma once
// What the environment says about the terminal: its character set and how many colours it takes.
#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "ColourSequences.h"
#include "GlyphEncoding.h"
#include "SingleByteCharset.h"

namespace zorkat::terminal {

// The locale's character set as the terminal edge uses it: UTF-8; a single-byte set other than
// code page 437 (Latin-1, Latin-2, KOI8-R ...) with its table; or code page 437 bytes for
// anything else (no locale, plain ASCII, code page 437 itself, sets of more than one byte).
struct LocaleCharset {
    Charset charset = Charset::cp437;
    std::shared_ptr<const SingleByteCharset> singleByte;  // set for Charset::singleByte
};

// The locale is taken from the environment; a single-byte set's table is built now, at start-up.
// Where the system lacks the locale, its name still says UTF-8 or not.
LocaleCharset charsetOfLocale();
// Whether a locale name's codeset is UTF-8: en_US.UTF-8, de_DE.utf8, sv_SE.UTF-8@euro.
bool localeNameSaysUtf8(std::string_view name);

// What bytes 128-255 of `codeset` (a name iconv knows) are in Unicode, 0 where undefined; nothing
// unless it is a single-byte set with ASCII below and characters above other than code page 437's.
std::optional<std::array<char32_t, 128>> upperHalfOf(const char* codeset);

// 24-bit colour when COLORTERM says "truecolor" or "24bit".
ColourDepth colourDepthOf(const char* colorterm);

}  // namespace zorkat::terminal
