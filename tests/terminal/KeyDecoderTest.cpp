// Key decoding as a table of byte sequences: what a terminal sends, and the keys the console gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KeyDecoder.h"
#include "KeySequences.h"
#include "TypedKeys.h"

namespace zorkat {
void PrintTo(const Key& key, std::ostream* out) { *out << "(" << +key.character << "," << +key.scan << ")"; }
}  // namespace zorkat

namespace zorkat::terminal {
namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
};

Key ch(std::uint8_t c) { return Key{c, 0}; }
Key ext(std::uint8_t s) { return Key{0, s}; }
const Key pasteStart{0, 0, KeyMark::pasteStart}, pasteEnd{0, 0, KeyMark::pasteEnd};
constexpr std::uint8_t f(int n) {
    return n <= 10 ? static_cast<std::uint8_t>(scan::f1 + n - 1) : n == 11 ? scan::f11 : scan::f12;
}

// Whole input, then the burst ends (as after the Esc delay).
std::vector<Key> decodeAll(const std::string& bytes, KeyDecoderOptions options = {}) {
    TypedKeys typed(options);
    typed.receive(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    typed.endBurst();
    std::vector<Key> keys;
    while (auto key = typed.takeKey()) keys.push_back(*key);
    return keys;
}

// The same input arriving `chunk` bytes per read, with no pause long enough to end the burst.
std::vector<Key> decodeInChunks(const std::string& bytes, std::size_t chunk) {
    TypedKeys typed({});
    const std::span all(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (std::size_t at = 0; at < all.size(); at += chunk)
        typed.receive(all.subspan(at, std::min(chunk, all.size() - at)));
    typed.endBurst();
    std::vector<Key> keys;
    while (auto key = typed.takeKey()) keys.push_back(*key);
    return keys;
}

const std::vector<Case> cases = {
    // Ordinary keys and control codes
    {"letters", "aZ1 ", {ch('a'), ch('Z'), ch('1'), ch(' ')}},
    {"enter", "\r", {ch(13)}},
    {"backspace as DEL", "\x7f", {ch(8)}},
    {"backspace as BS", "\x08", {ch(8)}},
    {"ctrl keys of the line editor", "\x01\x04\x06\x13", {ch(1), ch(4), ch(6), ch(19)}},
    {"ctrl-c and ctrl-z are ordinary keys", "\x03\x1a", {ch(3), ch(26)}},
    {"tab and line feed pass as codes", "\t\n", {ch(9), ch(10)}},
    {"telnet's CR NUL is one enter", std::string("\r\0", 2), {ch(13)}},
    // Esc
    {"lone esc", "\x1b", {ch(27)}},
    {"esc esc", "\x1b\x1b", {ch(27), ch(27)}},
    {"esc before a cursor key", "\x1b\x1b[A", {ch(27), ext(scan::up)}},
    {"alt with a letter is dropped whole",
     "\x1b"
     "ab",
     {ch('b')}},
    {"alt with a non-ASCII letter is dropped whole", "\x1b\xc3\xa4x", {ch('x')}},
    // xterm CSI and SS3
    {"csi arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(scan::up), ext(scan::down), ext(scan::right), ext(scan::left)}},
    {"ss3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {ext(scan::up), ext(scan::down), ext(scan::right), ext(scan::left)}},
    {"home and end", "\x1b[H\x1b[F\x1bOH\x1bOF", {ext(scan::home), ext(scan::end), ext(scan::home), ext(scan::end)}},
    {"f1 to f4 by ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(f(1)), ext(f(2)), ext(f(3)), ext(f(4))}},
    {"modifiers ignored", "\x1b[1;5A\x1b[1;2P\x1b[3;5~\x1bO2Q", {ext(scan::up), ext(f(1)), ext(scan::del), ext(f(2))}},
    // VT220 numbered keys
    {"editing keypad",
     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
     {ext(scan::home), ext(scan::insert), ext(scan::del), ext(scan::end), ext(scan::pageUp), ext(scan::pageDown)}},
    {"rxvt home and end", "\x1b[7~\x1b[8~", {ext(scan::home), ext(scan::end)}},
    {"function keys",
     "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
     {ext(f(1)), ext(f(5)), ext(f(6)), ext(f(10)), ext(f(11)), ext(f(12))}},
    // Linux console
    {"linux console f1 to f5", "\x1b[[A\x1b[[B\x1b[[E", {ext(f(1)), ext(f(2)), ext(f(5))}},
    {"keypad in application mode types", "\x1bOp\x1bOy\x1bOM", {ch('0'), ch('9'), ch(13)}},
    // Unknown sequences vanish without a trace
    {"unknown numbered key", "a\x1b[99~b", {ch('a'), ch('b')}},
    {"unknown final byte", "\x1b[Z\x1b[5Gx", {ch('x')}},
    {"private reply", "\x1b[?1;2c\x1b[>0;1;2cx", {ch('x')}},
    {"intermediate byte", "\x1b[2$~y", {ch('y')}},
    {"linux console unknown letter", "\x1b[[Zx", {ch('x')}},
    {"unfinished csi at the end", "x\x1b[1;", {ch('x')}},
    {"broken csi keeps the byte that broke it", "\x1b[1\x1b[A", {ext(scan::up)}},
    {"overlong garbage parameters", "\x1b[" + std::string(40, '1') + "x", {}},
    {"sequence past the longest a key sends is dropped whole",
     "a\x1b[" + std::string(300, '1') + "~b",
     {ch('a'), ch('b')}},
    {"endless sequence broken by a key", "\x1b[" + std::string(300, ';') + "\x1b[Ab", {ext(scan::up), ch('b')}},
    // Bracketed paste: the marks around the pasted keys
    {"paste marks", "\x1b[200~ab\r\x1b[201~c", {pasteStart, ch('a'), ch('b'), ch(13), pasteEnd, ch('c')}},
    {"paste marks only as the terminal sends them",
     "\x1b[200;5~a\x1b[0200~b\x1b[200^c\x1b[201;2~",
     {ch('a'), ch('b'), ch('c')}},
    // A terminal's reports and strings are dropped whole, never typed
    {"cursor position report", "a\x1b[24;80Rb\x1b[1;2R", {ch('a'), ch('b')}},
    {"osc ended by bel",
     "a\x1b]11;rgb:0000/0000/0000\x07"
     "b",
     {ch('a'), ch('b')}},
    {"osc ended by st", "a\x1b]10;rgb:ffff/ffff/ffff\x1b\\b", {ch('a'), ch('b')}},
    {"dcs, apc, pm and sos", "\x1bP1$r0m\x1b\\\x1b_Gi=1;OK\x1b\\\x1b^pm\x07\x1bXsos\x1b\\z", {ch('z')}},
    {"empty string", "\x1b]\x07x", {ch('x')}},
    {"string cut short by a key", "\x1b]0;title\x1b[Ab", {ext(scan::up), ch('b')}},
    {"string cancelled by can or sub", "\x1b]0;a\x18x\x1bPq\x1ay", {ch('x'), ch('y')}},
    {"string past the longest sequence",
     "a\x1b]52;c;" + std::string(1000, 'A') +
         "\x07"
         "b",
     {ch('a'), ch('b')}},
    {"string past the longest sequence ended by st", "a\x1bP" + std::string(600, 'q') + "\x1b\\b", {ch('a'), ch('b')}},
    // Alt-P, Alt-], Alt-X, Alt-^ and Alt-_ send a string's introducer; the keys typed after them are
    // kept: a control code or a pause before any end shows there was no string
    {"alt-p before typed keys and enter", "\x1bPZed\r", {ch('Z'), ch('e'), ch('d'), ch(13)}},
    {"each alt-key that starts a string",
     "\x1b]a\r\x1bXb\x7f\x1b^c\t\x1b_d\x01",
     {ch('a'), ch(13), ch('b'), ch(8), ch('c'), ch(9), ch('d'), ch(1)}},
    {"unfinished string at the end is typed after its alt-key",
     "x\x1b]0;ab",
     {ch('x'), ch('0'), ch(';'), ch('a'), ch('b')}},
    {"string past the longest sequence ends at a control code",
     "\x1bP" + std::string(300, 'q') + "\rb",
     {ch(13), ch('b')}},
    {"x10 mouse report",
     "a\x1b[M !!b\x1b[M\xe0\xff\xc3"
     "c",
     {ch('a'), ch('b'), ch('c')}},
    {"unfinished mouse report at the end", "a\x1b[M!", {ch('a')}},
    // UTF-8 becomes code page 437
    {"accented letters", "\xc3\xa4\xc3\xa9\xc3\x87", {ch(132), ch(130), ch(128)}},
    {"block and line drawing", "\xe2\x96\x91\xe2\x95\x94\xe2\x96\x88", {ch(176), ch(201), ch(219)}},
    {"symbols of the low bytes", "\xe2\x98\xba\xe2\x8c\x82", {ch(1), ch(127)}},
    {"no-break space", "\xc2\xa0", {ch(255)}},
    {"letters code page 437 lacks fold to their nearest",
     "\xc5\x81\xc5\xbc\xc5\x91\xc3\x98",
     {ch('L'), ch('z'), ch('o'), ch('O')}},
    {"typographic marks fold to plain ones",
     "I\xe2\x80\x99m \xe2\x80\x9ex\xe2\x80\x9d\xe2\x80\x93",
     {ch('I'), ch('\''), ch('m'), ch(' '), ch('"'), ch('x'), ch('"'), ch('-')}},
    {"outside code page 437 and without a near letter",
     "a\xe2\x82\xac\xf0\x9f\x98\x80\xd0\x96\xcc\x81z",
     {ch('a'), ch('z')}},
    {"invalid and stray bytes", "a\xff\x80\xc0\xafz", {ch('a'), ch('z')}},
    {"truncated character before ASCII", "\xe2\x96x", {ch('x')}},
    {"truncated character at the end", "a\xe2\x96", {ch('a')}},
    {"surrogate", "\xed\xa0\x80y", {ch('y')}},
};

TEST(KeyDecoder, TableOfSequences) {
    for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.name;
}

// However the bytes are cut into reads, the keys are the same.
TEST(KeyDecoder, EveryChunkingDecodesAlike) {
    for (const Case& c : cases) {
        for (std::size_t chunk = 1; chunk <= c.bytes.size(); ++chunk) {
            const std::vector<Key> keys = decodeInChunks(c.bytes, chunk);
            EXPECT_EQ(keys, c.keys) << c.name << ", " << chunk << " bytes a read";
            if (keys != c.keys) break;
        }
    }
}

// Each row of the table is read as its key, also with a modifier (except a paste mark) and split
// into single bytes.
TEST(KeyDecoder, EveryRowOfTheSequenceTableIsItsKey) {
    for (const KeySequence& row : keySequences) {
        const std::string bytes(row.bytes);
        EXPECT_EQ(decodeAll(bytes + "x"), (std::vector<Key>{row.key, ch('x')})) << bytes.substr(1);
        EXPECT_EQ(decodeInChunks(bytes, 1), std::vector<Key>{row.key}) << bytes.substr(1);
        if (bytes[2] == '[') continue;    // the Linux console's keys take no modifier
        if (bytes == "\x1b[R") continue;  // modified, it would look like a cursor position report
        std::string modified = bytes;
        modified.insert(bytes.size() - 1, bytes.back() == '~' ? ";5" : "1;5");
        // A paste mark is only ever the terminal's exact sequence.
        const bool mark = row.key.mark != KeyMark::none;
        EXPECT_EQ(decodeAll(modified), mark ? std::vector<Key>{} : std::vector<Key>{row.key}) << modified.substr(1);
    }
}

TEST(KeyDecoder, UnfinishedSequenceWaitsForItsRest) {
    TypedKeys typed({});
    const std::uint8_t start[] = {0x1b, '[', '2'};
    typed.receive(start);
    EXPECT_FALSE(typed.takeKey());
    EXPECT_TRUE(typed.hasUnfinishedSequence());
    const std::uint8_t rest[] = {'4', '~'};
    typed.receive(rest);
    EXPECT_EQ(typed.takeKey(), ext(scan::f12));
    EXPECT_FALSE(typed.hasUnfinishedSequence());
}

TEST(KeyDecoder, LoneEscIsAKeyOnlyOnceTheBurstEnds) {
    TypedKeys typed({});
    const std::uint8_t esc[] = {0x1b};
    typed.receive(esc);
    EXPECT_FALSE(typed.takeKey());
    typed.endBurst();
    EXPECT_EQ(typed.takeKey(), ch(27));
    EXPECT_FALSE(typed.hasUnfinishedSequence());
}

TEST(KeyDecoder, ContractAnswersForPartialInput) {
    const KeyDecoderOptions options;
    const std::uint8_t csi[] = {0x1b, '[', '1', ';'};
    EXPECT_EQ(decodeKey(csi, false, options).outcome, DecodedKey::Outcome::needMore);
    const auto settled = decodeKey(csi, true, options);
    EXPECT_EQ(settled.outcome, DecodedKey::Outcome::discard);
    EXPECT_EQ(settled.length, 4u);
    EXPECT_EQ(decodeKey({}, true, options).outcome, DecodedKey::Outcome::needMore);
}

// A terminal may send an endless stream of parameter bytes: the decoder must never keep waiting
// for the end of it, or the queue would hold every byte.
TEST(KeyDecoder, NoSequenceWaitsBeyondTheLongestAKeySends) {
    const KeyDecoderOptions options;
    for (const std::string introducer : {"\x1b[", "\x1bO"}) {
        std::string bytes = introducer + std::string(4096, '1');
        const auto d =
            decodeKey(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), false, options);
        EXPECT_NE(d.outcome, DecodedKey::Outcome::needMore) << introducer.substr(1);
        EXPECT_GT(d.length, 0u);
    }
}

TEST(KeyDecoder, OverlongSequenceEndsAtAPauseLikeAnyUnfinishedOne) {
    TypedKeys typed({});
    const std::string head = "\x1b[" + std::string(300, '1');
    typed.receive(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
    EXPECT_TRUE(typed.hasUnfinishedSequence());  // so the session still times the Esc delay
    typed.endBurst();
    EXPECT_FALSE(typed.hasUnfinishedSequence());
    const std::uint8_t after[] = {'1', '~'};
    typed.receive(after);
    EXPECT_EQ(typed.takeKey(), ch('1'));
    EXPECT_EQ(typed.takeKey(), ch('~'));
}

TEST(KeyDecoder, QuitKeyRaisesTheBreakBetweenKeys) {
    TypedKeys typed({});
    const std::uint8_t bytes[] = {'a', 0x1c, 'b'};
    typed.receive(bytes);
    EXPECT_TRUE(typed.takeBreak());
    EXPECT_FALSE(typed.takeBreak());
    EXPECT_EQ(typed.takeKey(), ch('a'));
    EXPECT_EQ(typed.takeKey(), ch('b'));
}

// The quit key breaks wherever it stands: inside an unfinished sequence, a mouse report, a string or
// a character, whole or split.
TEST(KeyDecoder, QuitKeyBreaksInsideAnySequenceOrString) {
    // clang-format off
    const std::string insides[] = {"\x1b",   "\x1b[",   "\x1b[1;",   "\x1bO", "\x1b[[", "\x1b[M", "\x1b[M !",
                                   "\x1b]",  "\x1b]0;a", "\x1bP",     "\x1b_", "\x1bX",  "\x1b^",  "\xc3",
                                   "\xe2\x96", "\x1b\xc3", "\x1b]" + std::string(300, 'a'), "\x1b[" + std::string(300, '1')};
    // clang-format on
    for (const std::string& inside : insides) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
            SCOPED_TRACE(testing::PrintToString(inside) + " in pieces of " + std::to_string(chunk));
            TypedKeys typed({});
            const std::string bytes = inside + "\x1c" + "b";
            const std::span all(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            for (std::size_t at = 0; at < all.size(); at += chunk)
                typed.receive(all.subspan(at, std::min(chunk, all.size() - at)));
            EXPECT_TRUE(typed.takeBreak());
        }
    }
}

TEST(KeyDecoder, QuitKeyFollowsTheTerminalSetting) {
    KeyDecoderOptions options;
    options.quitByte = 0x07;  // stty quit ^G
    TypedKeys typed(options);
    const std::uint8_t bytes[] = {0x1c, 0x07};
    typed.receive(bytes);
    EXPECT_TRUE(typed.takeBreak());
    EXPECT_EQ(typed.takeKey(), ch(0x1c));
    // Even where it would end a terminal's string, past the longest sequence too.
    const std::string string = "\x1b]" + std::string(300, 'a') + "\x07";
    typed.receive(std::span(reinterpret_cast<const std::uint8_t*>(string.data()), string.size()));
    EXPECT_TRUE(typed.takeBreak());
}

TEST(KeyDecoder, WithoutUtf8EveryHighByteIsItsOwnKey) {
    KeyDecoderOptions raw;
    raw.utf8 = false;
    EXPECT_EQ(decodeAll("\x84\xc3\xa4", raw), (std::vector<Key>{ch(0x84), ch(0xc3), ch(0xa4)}));
    EXPECT_EQ(decodeAll("\x1b\x84x", raw), (std::vector<Key>{ch('x')}));  // Alt with a key
}

TEST(KeyDecoder, DiscardAllForgetsKeysAndUnfinishedBytes) {
    TypedKeys typed({});
    const std::uint8_t bytes[] = {'a', 'b', 0x1b, '['};
    typed.receive(bytes);
    typed.discardAll();
    EXPECT_FALSE(typed.takeKey());
    EXPECT_FALSE(typed.hasUnfinishedSequence());
    const std::uint8_t after[] = {'A'};
    typed.receive(after);
    EXPECT_EQ(typed.takeKey(), ch('A'));  // not taken as the end of the dropped sequence
}

}  // namespace
}  // namespace zorkat::terminal
