/*
 * Checks that a ByteString holds at most 255 bytes, whether it is built by joining or by storing a
 * longer value, and that equality compares the length and every byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "ByteString.h"

namespace zorkat {
namespace {

// Joining 200 bytes and 100 bytes keeps all 200 of the first and the first 55 of the second, which
// makes exactly 255.
TEST(ByteString, JoiningKeepsTheFirst255Bytes) {
    const ByteString a(std::string(200, 'a'));
    const ByteString b(std::string(100, 'b'));
    const ByteString joined = a + b;
    EXPECT_EQ(joined.size(), 255u);
    EXPECT_EQ(joined.view(), std::string(200, 'a') + std::string(55, 'b'));
}

TEST(ByteString, StoringALongerValueKeepsItsFirst255Bytes) {
    std::string text;
    for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>(i));
    const ByteString stored(text);
    EXPECT_EQ(stored.view(), text.substr(0, 255));
    ByteString full = stored;
    // At 255 bytes, push_back reports failure by returning false and leaves the value unchanged.
    EXPECT_FALSE(full.push_back('x'));
    EXPECT_EQ(full, stored);
}

TEST(ByteString, EqualityNeedsSameLengthAndBytes) {
    EXPECT_EQ(ByteString("ab"), ByteString("ab"));
    EXPECT_FALSE(ByteString("ab") == ByteString("ab "));
    EXPECT_FALSE(ByteString("ab") == ByteString("aB"));
    EXPECT_EQ(ByteString(std::string_view("a\0b", 3)).size(), 3u);  // every byte counts, NUL too
}

}  // namespace
}  // namespace zorkat
