// Writes src/text/Cp437FoldTable.h: for every letter of the Latin script (Latin-1 Supplement, Latin
// Extended-A, -B and Additional) that code page 437 lacks, and for the common typographic marks, the
// one code page 437 byte it is stored as. Reads the Unicode Character Database's UnicodeData.txt
// (Debian's unicode-data: /usr/share/unicode/UnicodeData.txt).
//
// The rules, in order, for a letter:
//   1. the code page has its glyph: not in the table (the lookup finds it in Cp437.h);
//   2. its canonical decomposition's first character, repeated until the code page (or rule 3)
//      has it: ż → z, ǖ → ü, ẛ → ſ → s;
//   3. the named list below, for letters that do not decompose: Ł → L, Ø → O, ı → i;
//   4. otherwise nothing: the letter is refused.
// Marks come from their own list (’ → ', “ → ", – → -).
//
// Usage: foldtable UnicodeData.txt OUTPUT
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Cp437.h"
#include "Utf8.h"

namespace {

struct Named {
    char32_t from;
    char32_t to;
};

// Letters without a canonical decomposition: a stroke, bar, hook or tail on a base letter, or a
// letter a language writes with one of its own (Icelandic þ, ð) whose usual one-letter spelling
// in plain Latin is given.
// clang-format off
constexpr Named namedLetters[] = {
    {U'Ð', U'D'}, {U'ð', U'd'}, {U'Ø', U'O'}, {U'ø', U'o'}, {U'Þ', U'T'}, {U'þ', U't'},
    {U'Đ', U'D'}, {U'đ', U'd'}, {U'Ħ', U'H'}, {U'ħ', U'h'}, {U'ı', U'i'}, {U'ĸ', U'k'},
    {U'Ŀ', U'L'}, {U'ŀ', U'l'}, {U'Ł', U'L'}, {U'ł', U'l'}, {U'ŉ', U'n'}, {U'Ŋ', U'N'},
    {U'ŋ', U'n'}, {U'Œ', U'O'}, {U'œ', U'o'}, {U'Ŧ', U'T'}, {U'ŧ', U't'}, {U'ſ', U's'},
    {U'ƀ', U'b'}, {U'Ɓ', U'B'}, {U'Ƃ', U'B'}, {U'ƃ', U'b'}, {U'Ɔ', U'O'}, {U'Ƈ', U'C'},
    {U'ƈ', U'c'}, {U'Ɖ', U'D'}, {U'Ɗ', U'D'}, {U'Ƌ', U'D'}, {U'ƌ', U'd'}, {U'Ǝ', U'E'},
    {U'Ə', U'E'}, {U'ə', U'e'}, {U'ǝ', U'e'}, {U'Ɛ', U'E'}, {U'Ƒ', U'F'}, {U'Ɠ', U'G'},
    {U'Ɩ', U'I'}, {U'Ɨ', U'I'}, {U'Ƙ', U'K'}, {U'ƙ', U'k'}, {U'ƚ', U'l'}, {U'Ɲ', U'N'},
    {U'ƞ', U'n'}, {U'Ɵ', U'O'}, {U'Ƥ', U'P'}, {U'ƥ', U'p'}, {U'ƫ', U't'}, {U'Ƭ', U'T'},
    {U'ƭ', U't'}, {U'Ʈ', U'T'}, {U'Ʋ', U'V'}, {U'Ƴ', U'Y'}, {U'ƴ', U'y'}, {U'Ƶ', U'Z'},
    {U'ƶ', U'z'}, {U'Ǥ', U'G'}, {U'ǥ', U'g'}, {U'ȡ', U'd'}, {U'Ȥ', U'Z'}, {U'ȥ', U'z'},
    {U'ȴ', U'l'}, {U'ȵ', U'n'}, {U'ȶ', U't'}, {U'ȷ', U'j'}, {U'Ⱥ', U'A'}, {U'Ȼ', U'C'},
    {U'ȼ', U'c'}, {U'Ƚ', U'L'}, {U'Ⱦ', U'T'}, {U'ȿ', U's'}, {U'ɀ', U'z'}, {U'Ƀ', U'B'},
    {U'Ʉ', U'U'}, {U'Ɇ', U'E'}, {U'ɇ', U'e'}, {U'Ɉ', U'J'}, {U'ɉ', U'j'}, {U'Ɋ', U'Q'},
    {U'ɋ', U'q'}, {U'Ɍ', U'R'}, {U'ɍ', U'r'}, {U'Ɏ', U'Y'}, {U'ɏ', U'y'}, {U'ẚ', U'a'},
    {U'ẜ', U's'}, {U'ẝ', U's'}, {U'ẞ', U'ß'},
};
// clang-format on

// Typographic marks a phone or a word processor types for plain ones.
constexpr Named marks[] = {
    {U'‘', U'\''}, {U'’', U'\''}, {U'‚', U'\''}, {U'‛', U'\''}, {U'′', U'\''}, {U'ʼ', U'\''}, {U'´', U'\''},
    {U'“', U'"'},  {U'”', U'"'},  {U'„', U'"'},  {U'‟', U'"'},  {U'″', U'"'},  {U'‹', U'<'},  {U'›', U'>'},
    {U'‐', U'-'},  {U'‑', U'-'},  {U'‒', U'-'},  {U'–', U'-'},  {U'—', U'-'},  {U'―', U'-'},  {U'−', U'-'},
};

struct Block {
    char32_t first, last;
};
constexpr Block latinBlocks[] = {
    {0x0080, 0x00FF},  // Latin-1 Supplement
    {0x0100, 0x017F},  // Latin Extended-A
    {0x0180, 0x024F},  // Latin Extended-B
    {0x1E00, 0x1EFF},  // Latin Extended Additional
};

struct Character {
    bool letter = false;
    std::optional<char32_t> canonicalBase;  // the first character of a canonical decomposition
    std::string name;
};

std::map<char32_t, Character> readUnicodeData(std::istream& in) {
    std::map<char32_t, Character> characters;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, ';');) fields.push_back(field);
        if (fields.size() < 6) continue;
        Character c;
        c.name = fields[1];
        c.letter = !fields[2].empty() && fields[2][0] == 'L';
        const std::string& decomposition = fields[5];
        if (!decomposition.empty() && decomposition[0] != '<') {
            c.canonicalBase =
                static_cast<char32_t>(std::stoul(decomposition.substr(0, decomposition.find(' ')), nullptr, 16));
        }
        characters[static_cast<char32_t>(std::stoul(fields[0], nullptr, 16))] = c;
    }
    return characters;
}

std::optional<char32_t> namedTarget(char32_t c) {
    for (const Named& n : namedLetters)
        if (n.from == c) return n.to;
    return std::nullopt;
}

// Where rules 1 to 3 lead `letter`, or nothing.
std::optional<std::uint8_t> foldLetter(char32_t letter, const std::map<char32_t, Character>& data) {
    for (char32_t c = letter;;) {
        if (auto byte = zorkat::cp437::fromUnicode(c)) return byte;
        if (auto target = namedTarget(c)) {
            c = *target;
            continue;
        }
        const auto found = data.find(c);
        if (found == data.end() || !found->second.canonicalBase) return std::nullopt;
        c = *found->second.canonicalBase;
    }
}

std::string hex(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(c));
    return text;
}

std::string utf8(char32_t c) {
    std::string out;
    zorkat::appendUtf8(out, c);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: foldtable UnicodeData.txt OUTPUT\n";
        return 64;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "foldtable: cannot read " << argv[1] << "\n";
        return 66;
    }
    const auto data = readUnicodeData(in);

    // The named lists hold only what the other rules cannot do, so they stay honest.
    bool listsOk = true;
    for (const Named& n : namedLetters) {
        const auto found = data.find(n.from);
        if (found == data.end() || !found->second.letter || found->second.canonicalBase ||
            zorkat::cp437::fromUnicode(n.from) || !zorkat::cp437::fromUnicode(n.to)) {
            std::cerr << "foldtable: " << hex(n.from) << " does not belong in the named letters\n";
            listsOk = false;
        }
    }
    for (const Named& m : marks) {
        if (!data.count(m.from) || zorkat::cp437::fromUnicode(m.from) || m.to >= 0x80) {
            std::cerr << "foldtable: " << hex(m.from) << " does not belong in the marks\n";
            listsOk = false;
        }
    }
    if (!listsOk) return 65;

    std::map<char32_t, std::uint8_t> table;
    for (const Block& block : latinBlocks) {
        for (auto it = data.lower_bound(block.first); it != data.end() && it->first <= block.last; ++it) {
            if (!it->second.letter || zorkat::cp437::fromUnicode(it->first)) continue;
            if (auto byte = foldLetter(it->first, data)) table[it->first] = *byte;
        }
    }
    for (const Named& n : namedLetters) table[n.from] = *zorkat::cp437::fromUnicode(n.to);
    for (const Named& m : marks) table[m.from] = *zorkat::cp437::fromUnicode(m.to);

    std::ostringstream out;
    out << "#pragma once\n"
           "// Generated by tools/foldtable from the Unicode Character Database (UnicodeData.txt) and Cp437.h;\n"
           "// do not edit. The test foldtable_matches_unicode_data regenerates it and compares.\n"
           "// Each entry: a character code page 437 lacks, the code page 437 byte it is stored as.\n"
           "#include <array>\n"
           "#include <cstdint>\n"
           "\n"
           "namespace zorkat::cp437 {\n"
           "\n"
           "struct FoldEntry {\n"
           "    char32_t character;\n"
           "    std::uint8_t byte;\n"
           "};\n"
           "\n"
           "// Sorted by character.\n"
           "inline constexpr std::array<FoldEntry, "
        << table.size() << "> foldTable = {{\n";
    for (const auto& [character, byte] : table) {
        out << "    {" << hex(character) << ", " << hex(byte).replace(2, 2, "") << "},  // " << utf8(character) << " "
            << utf8(zorkat::cp437::toUnicode[byte]) << "  " << data.at(character).name << "\n";
    }
    out << "}};\n\n}  // namespace zorkat::cp437\n";

    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file.flush()) {
        std::cerr << "foldtable: cannot write " << argv[2] << "\n";
        return 73;
    }
    return 0;
}
