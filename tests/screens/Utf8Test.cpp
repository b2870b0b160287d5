// The one UTF-8 decoder, shared by the terminal's keys and the picture sources: strict.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utf8.h"

namespace zorkat {
namespace {

// Views the string's chars as unsigned bytes, so tests can write raw byte sequences as string
// literals; the span covers exactly the string's bytes and not its terminator.
Utf8Read readOf(const std::string& bytes) {
    return readUtf8(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(Utf8, EveryLengthRoundTrips) {
    // The list hits each edge of the one-, two-, three- and four-byte forms, the code points on
    // both sides of the surrogate gap (D7FF and E000), and the largest code point.
    for (char32_t c : {U'\0', U'A', U'\x7F', U'\x80', U'\u00B7', U'\u07FF', U'\u0800', U'\u2588', U'\uD7FF', U'\uE000',
                       U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
        std::string bytes;
        appendUtf8(bytes, c);
        // A trailing "x" is added so the decoder has input past the sequence; the length check
        // then proves it stops at the sequence's own end and does not take the whole input.
        const Utf8Read read = readOf(bytes + "x");
        EXPECT_EQ(read.status, Utf8Read::Status::character) << static_cast<std::uint32_t>(c);
        EXPECT_EQ(read.codePoint, c);
        EXPECT_EQ(read.length, bytes.size());
    }
}

// One malformed input, named for failure messages, with the status and length the decoder must
// report for it.
struct Case {
    const char* name;
    std::string bytes;
    Utf8Read::Status status;
    std::size_t length;  // bytes to drop for an invalid start
};

// Lead bytes that can never start a character, and lone continuation bytes, drop one byte;
// sequences that look whole but decode to a forbidden value (overlong, surrogate, past U+10FFFF)
// drop their whole length; a truncated sequence asks for more and consumes nothing.
TEST(Utf8, OverlongFormsSurrogatesAndBrokenSequencesAreNotCharacters) {
    using S = Utf8Read::Status;
    const Case cases[] = {
        {"overlong two bytes", "\xC0\xA0", S::invalid, 1},  // C0 and C1 can only be overlong
        {"overlong two bytes C1", "\xC1\xBF", S::invalid, 1},
        {"overlong three bytes", "\xE0\x80\xA0", S::invalid, 3},
        {"overlong four bytes", "\xF0\x80\x80\xA0", S::invalid, 4},
        {"high surrogate", "\xED\xA0\x80", S::invalid, 3},
        {"low surrogate", "\xED\xBF\xBF", S::invalid, 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", S::invalid, 4},
        {"lead beyond F4", "\xF5\x80\x80\x80", S::invalid, 1},
        {"lone continuation", "\x80", S::invalid, 1},
        {"lead FF", "\xFF", S::invalid, 1},
        {"continuation missing", "\xE2\x41", S::invalid, 1},  // the A stays to be read
        {"unfinished", "\xE2\x96", S::needMore, 0},
    };
    for (const Case& c : cases) {
        const Utf8Read read = readOf(c.bytes);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(read.length, c.length) << c.name;
    }
}

}  // namespace
}  // namespace zorkat
