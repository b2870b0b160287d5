/*
 * Finds a UTF-8 locale by trying a fixed list of names, then every name `locale -a` prints. It
 * accepts the first name whose LC_CTYPE codeset, read from a locale built with newlocale, is one
 * of the UTF-8 spellings. utf8Locale runs this search once and keeps the result, empty when
 * nothing matched.
 */
#include "Utf8Locale.h"

#include <langinfo.h>
#include <locale.h>
#include <stdio.h>

#include <array>
#include <cctype>
#include <string_view>
#include <vector>

namespace zorkat::testing {

namespace {

bool isUtf8Locale(const std::string& name) {
    // newlocale fails for a name the system lacks, and that name is then skipped rather than
    // treated as an error.
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    const std::string_view codeset = ::nl_langinfo_l(CODESET, locale);
    // The three spellings cover how different C libraries name the codeset.
    const bool utf8 = codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8";
    ::freelocale(locale);
    return utf8;
}

// What `locale -a` lists, the UTF-8 names first.
std::vector<std::string> listedLocales() {
    std::vector<std::string> names;
    FILE* list = ::popen("locale -a 2>/dev/null", "r");
    if (list == nullptr) return names;
    std::array<char, 256> line{};
    while (::fgets(line.data(), static_cast<int>(line.size()), list) != nullptr) {
        std::string name = line.data();
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())) != 0) name.pop_back();
        if (!name.empty()) names.push_back(name);
    }
    ::pclose(list);
    return names;
}

std::string findUtf8Locale() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8", "en_GB.UTF-8", "UTF-8"}) {
        if (isUtf8Locale(name)) return name;
    }
    for (const std::string& name : listedLocales()) {
        if (isUtf8Locale(name)) return name;
    }
    return {};
}

}  // namespace

const std::string& utf8Locale() {
    // As a function-local static, the search, popen included, runs only on the first call, and its
    // initialization is thread-safe.
    static const std::string found = findUtf8Locale();
    return found;
}

}  // namespace zorkat::testing
