#pragma once
// PNG encoding through libpng, for the rendered pictures.
#include <cstdint>
#include <vector>

namespace zorkat::screenview {

// A palette image: one palette index per pixel, rows top first; palette entries are 0xRRGGBB.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint32_t> palette;  // at most 256 entries
};

// The PNG file bytes of `image`, written as a palette PNG. Throws std::invalid_argument when the
// pixels do not fit the size or the palette, std::runtime_error with libpng's message otherwise.
std::vector<std::uint8_t> encodePng(const IndexedImage& image);

}  // namespace zorkat::screenview
