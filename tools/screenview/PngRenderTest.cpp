// The PNG export: what is written decodes (with libpng) back to the cells' glyph pixels in the VGA
// palette, at any scale, with or without a PSF font.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "PngFile.h"
#include "PngRender.h"
#include "ScreenImages.h"

namespace {

using zorkat::cellOffset;
using zorkat::ScreenImage;
using namespace zorkat::screenview;

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    [[nodiscard]] std::uint32_t at(int x, int y) const {
        const std::size_t i =
            3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
        return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    }
};

Decoded decode(const std::vector<std::uint8_t>& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0)
        throw std::runtime_error(image.message);
    image.format = PNG_FORMAT_RGB;
    Decoded out{static_cast<int>(image.width), static_cast<int>(image.height),
                std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0)
        throw std::runtime_error(image.message);
    return out;
}

constexpr std::uint32_t black = 0x000000, cyan = 0x00AAAA, lightGrey = 0xAAAAAA, darkGrey = 0x555555, white = 0xFFFFFF;

ScreenImage blankScreen() {
    ScreenImage image{};
    for (int row = 1; row <= zorkat::screenRows; ++row)
        for (int column = 1; column <= zorkat::screenColumns; ++column) {
            image[cellOffset(column, row)] = ' ';
            image[cellOffset(column, row) + 1] = 0x07;
        }
    return image;
}

void put(ScreenImage& image, int column, int row, std::uint8_t glyph, std::uint8_t attribute) {
    image[cellOffset(column, row)] = glyph;
    image[cellOffset(column, row) + 1] = attribute;
}

TEST(ScreenviewPng, BlockGlyphsDecodeToTheirColoursAtEveryScale) {
    ScreenImage image = blankScreen();
    put(image, 1, 1, 219, 0x0F);    // full block, white on black
    put(image, 80, 1, 223, 0x7F);   // upper half, white on light grey
    put(image, 1, 25, 220, 0x08);   // lower half, dark grey on black
    put(image, 80, 25, 222, 0x73);  // right half, cyan on light grey
    for (const int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        const Decoded png = decode(renderPng(image, nullptr, scale));
        ASSERT_EQ(png.width, 640 * scale);
        ASSERT_EQ(png.height, 400 * scale);
        const auto pixel = [&](int column, int row, int x, int y) {
            return png.at(((column - 1) * 8 + x) * scale + scale - 1, ((row - 1) * 16 + y) * scale);
        };
        EXPECT_EQ(pixel(1, 1, 0, 0), white);
        EXPECT_EQ(pixel(1, 1, 7, 15), white);
        EXPECT_EQ(pixel(2, 1, 0, 0), black);  // the blank cell beside it
        EXPECT_EQ(pixel(80, 1, 3, 7), white);
        EXPECT_EQ(pixel(80, 1, 3, 8), lightGrey);
        EXPECT_EQ(pixel(1, 25, 5, 7), black);
        EXPECT_EQ(pixel(1, 25, 5, 8), darkGrey);
        EXPECT_EQ(pixel(80, 25, 3, 9), lightGrey);
        EXPECT_EQ(pixel(80, 25, 4, 9), cyan);
    }
}

TEST(ScreenviewPng, OtherGlyphsComeFromThePsfFont) {
    // A PSF2 font of one 8 x 16 glyph, mapped to 'A' by its Unicode table: a frame of rows 0 and
    // 15 full and the other rows with only their leftmost pixel.
    std::vector<std::uint8_t> psf = {0x72, 0xB5, 0x4A, 0x86, 0,  0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
                                     1,    0,    0,    0,    16, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0};
    for (int y = 0; y < 16; ++y) psf.push_back(y == 0 || y == 15 ? 0xFF : 0x80);
    psf.insert(psf.end(), {'A', 0xFF});
    const auto path = std::filesystem::temp_directory_path() / "screenview-test-font.psf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(psf.data()), static_cast<std::streamsize>(psf.size()));
    const auto font = loadPsfFont(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(font.has_value());

    ScreenImage image = blankScreen();
    put(image, 10, 5, 'A', 0x7B);  // light cyan on light grey
    put(image, 11, 5, 'B', 0x0F);  // not in the font: a small box
    const Decoded png = decode(renderPng(image, &*font, 1));
    const int x0 = 9 * 8, y0 = 4 * 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = y == 0 || y == 15 || x == 0;
            ASSERT_EQ(png.at(x0 + x, y0 + y), on ? 0x55FFFFu : lightGrey) << "x " << x << ", y " << y;
        }
    EXPECT_EQ(png.at(x0 + 8 + 1, y0 + 3), white);
    EXPECT_EQ(png.at(x0 + 8 + 0, y0 + 3), black);
}

TEST(ScreenviewPng, WrittenCompressedAsAPalettePng) {
    const std::vector<std::uint8_t> file =
        renderPng(zorkat::screenImageFor(zorkat::ScreenImageId::MainMenu), nullptr, 2);
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(file[25], 3);                      // IHDR colour type: palette
    EXPECT_LT(file.size(), 1280u * 800u / 20u);  // far below one byte a pixel: deflated, not stored
}

TEST(ScreenviewPng, EncoderRefusesPixelsThatDoNotFit) {
    EXPECT_THROW(encodePng(IndexedImage{2, 2, {0, 1, 0}, {black, white}}), std::invalid_argument);
    EXPECT_THROW(encodePng(IndexedImage{2, 1, {0, 2}, {black, white}}), std::invalid_argument);
    EXPECT_THROW(encodePng(IndexedImage{0, 0, {}, {black}}), std::invalid_argument);
    const Decoded png = decode(encodePng(IndexedImage{3, 1, {1, 0, 1}, {black, white}}));
    EXPECT_EQ(png.at(0, 0), white);
    EXPECT_EQ(png.at(1, 0), black);
    EXPECT_EQ(png.at(2, 0), white);
}

}  // namespace
