#include "TerminalTraits.h"

#include <langinfo.h>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

namespace zorkat::terminal {

namespace {

// The locale name the environment gives LC_CTYPE, as setlocale would choose it.
std::string_view ctypeLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

}  // namespace

bool localeNameSaysUtf8(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view codeset = name.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));  // de_DE.UTF-8@euro
    std::string folded;
    for (char c : codeset) {
        if (c != '-') folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return folded == "utf8";
}

Charset charsetOfLocale() {
    // A locale that is not installed (Debian has only C.UTF-8 unless told otherwise; a caller's
    // LANG comes over SSH) still says what the caller's terminal decodes.
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        return localeNameSaysUtf8(ctypeLocaleName()) ? Charset::utf8 : Charset::cp437;
    }
    const std::string_view codeset = nl_langinfo(CODESET);
    return (codeset == "UTF-8" || codeset == "utf8") ? Charset::utf8 : Charset::cp437;
}

ColourDepth colourDepthOf(const char* colorterm) {
    const std::string_view value = colorterm != nullptr ? colorterm : "";
    return (value == "truecolor" || value == "24bit") ? ColourDepth::trueColour : ColourDepth::sgr16;
}

}  // namespace zorkat::terminal
