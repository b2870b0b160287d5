/*
 * Checks an application file's text against a kind's layout and returns the first fault it finds
 * as a message, or an empty string. It splits the text on CR LF, checks the line count and the
 * banner, and then checks each of the 20 answer slots in turn.
 */
#include "ApplicationFileCheck.h"

#include <vector>

namespace zorkat::testing {

std::string faultOfApplicationFile(const KindSpec& kind, const std::string& contents) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < contents.size()) {
        const std::size_t end = contents.find("\r\n", at);
        if (end == std::string::npos) return "the last line does not end with CR LF";
        lines.push_back(contents.substr(at, end - at));
        at = end + 2;
    }
    if (lines.size() != 21) return std::to_string(lines.size()) + " lines";
    if (lines[0] != kind.banner) return "line 1 is not the banner: " + lines[0];
    for (std::size_t slot = 1; slot <= 20; ++slot) {
        const std::string& line = lines[slot];
        // Slots past the kind's questions take the notes prefix; for example, with 14 questions,
        // slots 15 to 20 are checked against notes.prefix.
        const std::string_view prefix =
            slot <= kind.questions.size() ? kind.questions[slot - 1].prefix : kind.notes.prefix;
        const auto where = "line " + std::to_string(slot + 1) + ": ";
        if (!line.starts_with(prefix)) return where + "no prefix \"" + std::string(prefix) + "\": " + line;
        if (line.size() > 255) return where + "longer than 255 bytes";
        for (char c : line) {
            if (static_cast<unsigned char>(c) < 32) return where + "control byte " + std::to_string(int{c});
        }
    }
    return {};
}

}  // namespace zorkat::testing
