#include "ScratchLocale.h"

#include <cstdlib>

namespace zorkat::testing {

std::optional<std::string> buildScratchLocale(const std::filesystem::path& directory, const std::string& language,
                                              const std::string& charset) {
    const std::string name = language + "." + charset;
    const std::filesystem::path target = directory / name;
    // localedef warns (and says so in its status) about details of some sources: the files it
    // wrote tell whether the locale is there.
    const std::string command =
        "localedef -i '" + language + "' -f '" + charset + "' '" + target.string() + "' >/dev/null 2>&1";
    static_cast<void>(std::system(command.c_str()));
    if (!std::filesystem::exists(target / "LC_CTYPE")) return std::nullopt;
    return name;
}

}  // namespace zorkat::testing
