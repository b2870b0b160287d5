/*
 * Loads the names table, packs the names into answer lines of whole applications, builds the
 * keystrokes that type them, and checks the files written afterwards. readEuropeanNames gives each
 * row both the typed UTF-8 and the code page 437 bytes expected on disk. namesSession groups these
 * into 20-answer applications, each mapped to one kind file. sessionKeys and namesSessionFault use
 * the same grouping, so the answer at index file*20+slot belongs to line slot+2 of that file.
 */
#include "EuropeanNames.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>

#include "Cp437.h"
#include "Utf8.h"

namespace zorkat::testing {

namespace {

// Each application has 20 answer slots; namesSession pads to this count, sessionKeys confirms
// after it, and namesSessionFault indexes by it.
constexpr std::size_t answersPerApplication = 20;
// Files in menu order; their count caps a session at five applications, that is 100 answers.
constexpr std::array<const char*, 5> kindFiles = {"ANSI.APP", "VGA.APP", "RIP.APP", "MUSIK.APP", "Cour.APP"};

// The table writes the stored bytes as the UTF-8 of their code page 437 glyphs.
std::string cp437BytesOf(const std::string& glyphs) {
    std::string bytes;
    const auto* data = reinterpret_cast<const std::uint8_t*>(glyphs.data());
    for (std::size_t at = 0; at < glyphs.size();) {
        // A needMore or invalid read, or a code point with no code page 437 glyph, gives no byte
        // and throws, so the loop never advances by a zero length; otherwise the read length steps
        // over multibyte glyphs.
        const Utf8Read read = readUtf8(std::span(data + at, glyphs.size() - at));
        const auto byte =
            read.status == Utf8Read::Status::character ? cp437::fromUnicode(read.codePoint) : std::nullopt;
        if (!byte) throw std::runtime_error("not a code page 437 glyph in \"" + glyphs + "\"");
        bytes.push_back(static_cast<char>(*byte));
        at += read.length;
    }
    return bytes;
}

std::size_t characterCount(const std::string& utf8) {
    std::size_t count = 0;
    // Counts the bytes that are not continuation bytes (10xxxxxx), which gives the code point
    // count for well-formed UTF-8; for example, "Žák" is 5 bytes but 3 characters.
    for (const char c : utf8) count += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

}  // namespace

std::vector<EuropeanName> readEuropeanNames(const std::filesystem::path& table) {
    std::ifstream in(table, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + table.string());
    std::vector<EuropeanName> names;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with # are skipped.
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        // Exactly one tab is required; a line with no tab or with a third column throws.
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos)
            throw std::runtime_error("not two columns: " + line);
        names.push_back({line.substr(0, tab), cp437BytesOf(line.substr(tab + 1))});
    }
    if (names.empty()) throw std::runtime_error("no names in " + table.string());
    return names;
}

NamesSession namesSession(const std::vector<EuropeanName>& names, std::size_t width) {
    NamesSession session;
    for (const EuropeanName& name : names) {
        // Joins the name onto the previous answer when the two, plus the ", " separator, fit in
        // width. For example, at width 60 a 50-character answer plus ", " plus an 8-character name
        // makes 60 and joins, while a 9-character name starts a new answer. A single name longer
        // than width still becomes its own answer.
        if (!session.answers.empty() &&
            characterCount(session.answers.back().typed) + 2 + characterCount(name.typed) <= width) {
            session.answers.back().typed += ", " + name.typed;
            session.answers.back().stored += ", " + name.stored;
        } else {
            session.answers.push_back(name);
        }
    }
    while (session.answers.size() % answersPerApplication != 0) session.answers.push_back({"-", "-"});
    const std::size_t applications = session.answers.size() / answersPerApplication;
    if (applications > kindFiles.size()) throw std::runtime_error("too many names for one session");
    session.files.assign(kindFiles.begin(), kindFiles.begin() + static_cast<std::ptrdiff_t>(applications));
    return session;
}

std::string sessionKeys(const std::vector<std::string>& typedAnswers, std::size_t applications) {
    // For example, two applications give "x  \r" before the first answer.
    std::string keys = "x" + std::string(applications, ' ') + "\r";  // title, tag the kinds, go
    for (std::size_t i = 0; i < typedAnswers.size(); ++i) {
        keys += typedAnswers[i] + "\r";
        // A "Y" follows each application's 20th answer, and the whole session ends with Esc.
        if ((i + 1) % answersPerApplication == 0) keys += "Y";
    }
    return keys + "\x1b";
}

std::string namesSessionFault(const NamesSession& session, const std::filesystem::path& directory) {
    std::string faults;
    for (std::size_t file = 0; file < session.files.size(); ++file) {
        std::ifstream in(directory / session.files[file], std::ios::binary);
        // A file that cannot be opened reads as empty and is then reported as "0 lines".
        const std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<std::string> lines;
        // Only CR LF-terminated lines count; bytes after the last CR LF are not a line.
        for (std::size_t at = 0, end; (end = contents.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(contents.substr(at, end - at));
        // Expects the banner plus 20 answers; a wrong count is reported and that file's answers
        // are not compared.
        if (lines.size() != answersPerApplication + 1) {
            faults += session.files[file] + ": " + std::to_string(lines.size()) + " lines\n";
            continue;
        }
        for (std::size_t slot = 0; slot < answersPerApplication; ++slot) {
            const EuropeanName& answer = session.answers[file * answersPerApplication + slot];
            // lines[0] is the banner, so slot 0 is the second line; ends_with lets the question's
            // prefix stand before the stored answer.
            const std::string& line = lines[slot + 1];
            if (!line.ends_with(answer.stored))
                faults += session.files[file] + " answer " + std::to_string(slot + 1) + ": typed \"" + answer.typed +
                          "\", stored \"" + line + "\"\n";
        }
    }
    // Faults from every file are collected, one per line; an empty string means each answer was
    // found.
    return faults;
}

}  // namespace zorkat::testing
