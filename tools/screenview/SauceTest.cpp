// The .BIN export: raw screen bytes, EOF byte, then a SAUCE record saying BinaryText, 80 columns.
#include <gtest/gtest.h>

#include <string>

#include "Sauce.h"
#include "ScreenImages.h"

namespace {

using zorkat::screenview::binFileOf;

TEST(ScreenviewBin, RawBytesThenEofThenSauce) {
    const zorkat::ScreenImage& image = zorkat::screenImageFor(zorkat::ScreenImageId::MainMenu);
    const auto file = binFileOf(image, "MainMenu");
    ASSERT_EQ(file.size(), 4000u + 1u + 128u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), file.begin()));
    EXPECT_EQ(file[4000], 0x1A);
    const std::size_t sauce = 4001;
    EXPECT_EQ(std::string(file.begin() + sauce, file.begin() + sauce + 7), "SAUCE00");
    EXPECT_EQ(std::string(file.begin() + sauce + 7, file.begin() + sauce + 15), "MainMenu");
    EXPECT_EQ(file[sauce + 90] | (file[sauce + 91] << 8) | (file[sauce + 92] << 16) | (file[sauce + 93] << 24), 4000);
    EXPECT_EQ(file[sauce + 94], 5);   // DataType: BinaryText
    EXPECT_EQ(file[sauce + 95], 40);  // FileType: width / 2, so 80 columns
}

}  // namespace
