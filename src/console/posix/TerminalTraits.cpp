#include "TerminalTraits.h"

#include <iconv.h>
#include <langinfo.h>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Cp437.h"

namespace zorkat::terminal {

namespace {

enum class ByteMeaning { character, undefined, partOfMore };

// One byte alone, converted to UTF-32: its character, a byte the set leaves undefined, or the
// start of a longer sequence (a set of more than one byte).
ByteMeaning meaningOf(iconv_t converter, std::uint8_t byte, char32_t& character) {
    char in = static_cast<char>(byte);
    char* inPlace = &in;
    std::size_t inLeft = 1;
    std::array<char, 8> out{};
    char* outPlace = out.data();
    std::size_t outLeft = out.size();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh state for every byte
    const std::size_t done = iconv(converter, &inPlace, &inLeft, &outPlace, &outLeft);
    if (done == static_cast<std::size_t>(-1)) return errno == EINVAL ? ByteMeaning::partOfMore : ByteMeaning::undefined;
    if (out.size() - outLeft != 4) return ByteMeaning::undefined;  // nothing, or more than one character
    std::uint32_t value = 0;
    std::memcpy(&value, out.data(), sizeof value);
    character = static_cast<char32_t>(value);
    return ByteMeaning::character;
}

// The locale name the environment gives LC_CTYPE, as setlocale would choose it.
std::string_view ctypeLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

}  // namespace

std::optional<std::array<char32_t, 128>> upperHalfOf(const char* codeset) {
    const iconv_t converter = iconv_open("UTF-32LE", codeset);  // glibc writes no byte-order mark for LE
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::optional<std::array<char32_t, 128>> upper{std::array<char32_t, 128>{}};
    bool anyCharacter = false;
    bool sameAsCp437 = true;
    for (int byte = 1; byte < 256 && upper; ++byte) {
        char32_t character = 0;
        const ByteMeaning meaning = meaningOf(converter, static_cast<std::uint8_t>(byte), character);
        if (meaning == ByteMeaning::partOfMore) {
            upper.reset();
        } else if (byte < 0x80) {
            if (meaning != ByteMeaning::character || character != static_cast<char32_t>(byte)) upper.reset();
        } else {
            const char32_t value = meaning == ByteMeaning::character ? character : 0;
            (*upper)[static_cast<std::size_t>(byte - 0x80)] = value;
            anyCharacter = anyCharacter || value >= 0xA0;
            sameAsCp437 = sameAsCp437 && value == cp437::toUnicode[static_cast<std::size_t>(byte)];
        }
    }
    iconv_close(converter);
    if (!anyCharacter || sameAsCp437) return std::nullopt;  // plain ASCII, or code page 437 itself
    return upper;
}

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

LocaleCharset charsetOfLocale() {
    // A locale that is not installed (Debian has only C.UTF-8 unless told otherwise; a caller's
    // LANG comes over SSH) still says what the caller's terminal decodes.
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        return {localeNameSaysUtf8(ctypeLocaleName()) ? Charset::utf8 : Charset::cp437, nullptr};
    }
    const char* codeset = nl_langinfo(CODESET);
    const std::string_view name = codeset;
    if (name == "UTF-8" || name == "utf8") return {Charset::utf8, nullptr};
    if (auto upper = upperHalfOf(codeset)) {
        return {Charset::singleByte, std::make_shared<const SingleByteCharset>(singleByteCharsetOf(*upper))};
    }
    return {Charset::cp437, nullptr};
}

ColourDepth colourDepthOf(const char* colorterm) {
    const std::string_view value = colorterm != nullptr ? colorterm : "";
    return (value == "truecolor" || value == "24bit") ? ColourDepth::trueColour : ColourDepth::sgr16;
}

}  // namespace zorkat::terminal
