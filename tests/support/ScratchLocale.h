#pragma once
// Locales a fresh machine lacks (Latin-1, Latin-2 ...), built for a test with localedef into a
// scratch directory, for a program run with LOCPATH naming that directory. POSIX only.
#include <filesystem>
#include <optional>
#include <string>

namespace zorkat::testing {

// Builds `language` (e.g. "de_DE") in `charset` (e.g. "ISO-8859-1") into `directory`; the locale's
// name ("de_DE.ISO-8859-1"), or nothing where localedef or its sources (Debian's locales) are missing.
std::optional<std::string> buildScratchLocale(const std::filesystem::path& directory, const std::string& language,
                                              const std::string& charset);

}  // namespace zorkat::testing
