// The test harness's own terminal emulator: it must show what a real terminal shows, however the
// program's output happens to be cut into reads.
#include <gtest/gtest.h>

#include <string>

#include "VirtualTerminal.h"

namespace zorkat::testing {
namespace {

TEST(VirtualTerminal, GlyphSplitAcrossFeedsShowsWhole) {
    const std::string degree = "\xC2\xB0";         // U+00B0, two bytes
    const std::string fullBlock = "\xE2\x96\x88";  // U+2588, three bytes
    const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, four bytes
    const std::string text = "a" + fullBlock + "b" + smile + "c" + degree;
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        VirtualTerminal screen(80, 25);
        screen.feed(text.substr(0, cut));
        screen.feed(text.substr(cut));
        EXPECT_EQ(screen.cellAt(1, 1).glyph, U'a');
        EXPECT_EQ(screen.cellAt(2, 1).glyph, U'\u2588');
        EXPECT_EQ(screen.cellAt(3, 1).glyph, U'b');
        EXPECT_EQ(screen.cellAt(4, 1).glyph, U'\U0001F600');
        EXPECT_EQ(screen.cellAt(6, 1).glyph, U'c');  // the emoji is two columns wide
        EXPECT_EQ(screen.cellAt(7, 1).glyph, U'\u00B0');
    }
}

}  // namespace
}  // namespace zorkat::testing
