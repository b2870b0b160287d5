// Overlays: text lands at its cell in its attribute, wraps like the console, and a faulty line is
// named rather than drawn somewhere else.
#include <gtest/gtest.h>

#include <string>

#include "Overlay.h"

namespace {

using zorkat::cellOffset;
using zorkat::ScreenImage;
using zorkat::screenview::applyOverlay;

// The blank after the attribute separates the attribute from the text, so "  Apply" keeps one
// leading space. That puts ' ' at column 14, 'A' at 15 and 'y' at 19, while the stripped carriage
// return leaves column 20 at 0. "xyz" from column 79 puts 'y' at 80 and wraps 'z' to row 2, column
// 1.
TEST(ScreenviewOverlay, TextLandsAtItsCellInItsAttributeAndWraps) {
    ScreenImage image{};
    const std::string overlay =
        "; the highlighted menu row and a marker\n"
        "14 14 4B  Apply\r\n"
        "\n"
        "16 7 0F \xE2\x96\xBA\n"  // U+25BA, byte 16
        "1 79 07 xyz\n";
    ASSERT_EQ(applyOverlay(image, overlay), "");
    EXPECT_EQ(image[cellOffset(14, 14)], ' ');
    EXPECT_EQ(image[cellOffset(15, 14)], 'A');
    EXPECT_EQ(image[cellOffset(19, 14)], 'y');
    EXPECT_EQ(image[cellOffset(19, 14) + 1], 0x4B);
    EXPECT_EQ(image[cellOffset(20, 14)], 0) << "the line ending is not drawn";
    EXPECT_EQ(image[cellOffset(7, 16)], 16);
    EXPECT_EQ(image[cellOffset(7, 16) + 1], 0x0F);
    EXPECT_EQ(image[cellOffset(80, 1)], 'y');
    EXPECT_EQ(image[cellOffset(1, 2)], 'z') << "past column 80 the text goes on in the next row";
}

TEST(ScreenviewOverlay, FaultsNameTheirLine) {
    const struct {
        const char* overlay;
        const char* fault;
    } cases[] = {
        {"; fine\n3 x 07 text\n", "line 2: expected ROW COLUMN ATTRIBUTE TEXT"},
        {"3 5 07\n", "line 1: expected ROW COLUMN ATTRIBUTE TEXT"},
        {"26 1 07 a\n", "line 1: place off the screen"},
        {"1 81 07 a\n", "line 1: place off the screen"},
        {"1 1 107 a\n", "line 1: attribute is not one byte"},
        {"1 1 07 \xFF\n", "line 1: text is not UTF-8"},
        {"1 1 07 \xE2\x82\xAC\n", "line 1: text holds a character outside code page 437"},
        {"25 80 07 ab\n", "line 1: text runs past the end of the screen"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh image because a faulty overlay may leave an image partly drawn.
        ScreenImage image{};
        EXPECT_EQ(applyOverlay(image, c.overlay), c.fault) << c.overlay;
    }
}

}  // namespace
