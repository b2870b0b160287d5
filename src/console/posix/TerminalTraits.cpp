#include "TerminalTraits.h"

#include <langinfo.h>
#include <clocale>

namespace zorkat::terminal {

Charset charsetOfLocale() {
    std::setlocale(LC_CTYPE, "");
    const std::string_view codeset = nl_langinfo(CODESET);
    return (codeset == "UTF-8" || codeset == "utf8") ? Charset::utf8 : Charset::cp437;
}

ColourDepth colourDepthOf(const char* colorterm) {
    const std::string_view value = colorterm != nullptr ? colorterm : "";
    return (value == "truecolor" || value == "24bit") ? ColourDepth::trueColour : ColourDepth::sgr16;
}

}  // namespace zorkat::terminal
