#pragma once
// The table of real European names every edge's tests type (european-names.tsv, shared with the
// web page's tests), and how a test types them: packed into the answer lines of whole
// applications, then looked for in the files the program wrote. Standard C++ only, so the Windows
// console's test uses it too.
#include <filesystem>
#include <string>
#include <vector>

namespace zorkat::testing {

struct EuropeanName {
    std::string typed;   // UTF-8, as a candidate types it
    std::string stored;  // the code page 437 bytes the application file holds
};

// The table; throws std::runtime_error when it cannot be read or a line is malformed.
std::vector<EuropeanName> readEuropeanNames(const std::filesystem::path& table);

// The names, joined by ", " into answer lines of at most `width` characters, and as many
// applications as those lines fill (20 answers each, the last one's spare answers "-"): one per
// kind, in menu order (ANSI.APP, VGA.APP ...; at most five).
struct NamesSession {
    std::vector<EuropeanName> answers;  // every answer of every application, in order
    std::vector<std::string> files;     // the files those applications go to
};
NamesSession namesSession(const std::vector<EuropeanName>& names, std::size_t width = 60);

// The whole session as typed, from the title key to the Esc on the menu, with the answers
// as given (UTF-8, or converted to the terminal's character set by the caller first).
std::string sessionKeys(const std::vector<std::string>& typedAnswers, std::size_t applications);

// What is wrong with the files in `directory`, or nothing: each answer line must end with its
// stored answer.
std::string namesSessionFault(const NamesSession& session, const std::filesystem::path& directory);

}  // namespace zorkat::testing
