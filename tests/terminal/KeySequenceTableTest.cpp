// The key of every sequence in the table, checked against a list written out here from the PC's
// scan codes and the terminals' documentation, not taken from the table itself: a row that types
// the wrong key fails, and so does a row added to the table without its key listed here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "KeyDecoder.h"
#include "KeySequences.h"

namespace zorkat::terminal {
namespace {

struct Expected {
    std::string_view bytes;
    std::uint8_t character;
    std::uint8_t scan;
    KeyMark mark = KeyMark::none;
};

// PC scan codes: Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82,
// Del 83, F1 to F10 59 to 68, F11 133, F12 134.
constexpr Expected expectedKeys[] = {
    {"\x1b[A", 0, 72},
    {"\x1b[B", 0, 80},
    {"\x1b[C", 0, 77},
    {"\x1b[D", 0, 75},
    {"\x1b[H", 0, 71},
    {"\x1b[F", 0, 79},
    {"\x1b[P", 0, 59},
    {"\x1b[Q", 0, 60},
    {"\x1b[R", 0, 61},
    {"\x1b[S", 0, 62},
    {"\x1bOA", 0, 72},
    {"\x1bOB", 0, 80},
    {"\x1bOC", 0, 77},
    {"\x1bOD", 0, 75},
    {"\x1bOH", 0, 71},
    {"\x1bOF", 0, 79},
    {"\x1bOP", 0, 59},
    {"\x1bOQ", 0, 60},
    {"\x1bOR", 0, 61},
    {"\x1bOS", 0, 62},
    // urxvt's Shift-arrows (CSI) and Ctrl-arrows (SS3), small letters in the order up, down,
    // right, left: the arrows themselves.
    {"\x1b[a", 0, 72},
    {"\x1b[b", 0, 80},
    {"\x1b[c", 0, 77},
    {"\x1b[d", 0, 75},
    {"\x1bOa", 0, 72},
    {"\x1bOb", 0, 80},
    {"\x1bOc", 0, 77},
    {"\x1bOd", 0, 75},
    {"\x1b[1~", 0, 71},
    {"\x1b[2~", 0, 82},
    {"\x1b[3~", 0, 83},
    {"\x1b[4~", 0, 79},
    {"\x1b[5~", 0, 73},
    {"\x1b[6~", 0, 81},
    {"\x1b[7~", 0, 71},
    {"\x1b[8~", 0, 79},
    {"\x1b[11~", 0, 59},
    {"\x1b[12~", 0, 60},
    {"\x1b[13~", 0, 61},
    {"\x1b[14~", 0, 62},
    {"\x1b[15~", 0, 63},
    {"\x1b[17~", 0, 64},
    {"\x1b[18~", 0, 65},
    {"\x1b[19~", 0, 66},
    {"\x1b[20~", 0, 67},
    {"\x1b[21~", 0, 68},
    {"\x1b[23~", 0, 133},
    {"\x1b[24~", 0, 134},
    {"\x1b[[A", 0, 59},
    {"\x1b[[B", 0, 60},
    {"\x1b[[C", 0, 61},
    {"\x1b[[D", 0, 62},
    {"\x1b[[E", 0, 63},
    // The application keypad: ESC O p to ESC O y are the digits 0 to 9 in order.
    {"\x1bOp", '0', 0},
    {"\x1bOq", '1', 0},
    {"\x1bOr", '2', 0},
    {"\x1bOs", '3', 0},
    {"\x1bOt", '4', 0},
    {"\x1bOu", '5', 0},
    {"\x1bOv", '6', 0},
    {"\x1bOw", '7', 0},
    {"\x1bOx", '8', 0},
    {"\x1bOy", '9', 0},
    {"\x1bOM", '\r', 0},
    {"\x1bOX", '=', 0},
    {"\x1bOj", '*', 0},
    {"\x1bOk", '+', 0},
    {"\x1bOl", ',', 0},
    {"\x1bOm", '-', 0},
    {"\x1bOn", '.', 0},
    {"\x1bOo", '/', 0},
    // Bracketed paste's marks (xterm's documentation): no key, a mark.
    {"\x1b[200~", 0, 0, KeyMark::pasteStart},
    {"\x1b[201~", 0, 0, KeyMark::pasteEnd},
};

Key decodedWhole(std::string_view bytes) {
    const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    const DecodedKey decoded = decodeKey(input, true, KeyDecoderOptions{});
    EXPECT_EQ(decoded.outcome, DecodedKey::Outcome::key);
    EXPECT_EQ(decoded.length, bytes.size());
    return decoded.key;
}

TEST(KeySequenceTable, EverySequenceTypesTheKeyListedIndependently) {
    for (const Expected& expected : expectedKeys) {
        SCOPED_TRACE(std::string(expected.bytes.substr(1)));
        EXPECT_EQ(decodedWhole(expected.bytes), (Key{expected.character, expected.scan, expected.mark}));
    }
    std::set<std::string_view> listed, inTable;
    for (const Expected& expected : expectedKeys) listed.insert(expected.bytes);
    for (const KeySequence& row : keySequences) inTable.insert(row.bytes);
    EXPECT_EQ(inTable, listed) << "a table row without its key listed here, or a listed key the table lost";
}

}  // namespace
}  // namespace zorkat::terminal
