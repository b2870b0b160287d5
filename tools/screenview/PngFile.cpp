/*
 * Turns a palette image into PNG file bytes through libpng's simplified write API. The image is
 * checked first, its 0xRRGGBB palette is split into an R, G, B byte colormap, and libpng is then
 * called twice on memory: once to learn the size and once to fill a buffer of that size.
 */
#include "PngFile.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zorkat::screenview {

std::vector<std::uint8_t> encodePng(const IndexedImage& image) {
    // Negative sizes are clamped to 0, so they fail as a zero pixel count instead of wrapping to a
    // huge unsigned product.
    const std::size_t pixelCount =
        static_cast<std::size_t>(std::max(image.width, 0)) * static_cast<std::size_t>(std::max(image.height, 0));
    if (pixelCount == 0 || image.pixels.size() != pixelCount)
        throw std::invalid_argument("encodePng: the pixels do not match the image size");
    // Every index must name an existing entry. For example, a two-entry palette with a pixel of 2
    // is refused before libpng sees it.
    if (image.palette.empty() || image.palette.size() > 256 ||
        std::any_of(image.pixels.begin(), image.pixels.end(),
                    [&](std::uint8_t index) { return index >= image.palette.size(); }))
        throw std::invalid_argument("encodePng: a pixel lies outside the palette");

    // Three bytes per entry in R, G, B order, the layout PNG_FORMAT_RGB_COLORMAP reads. For
    // example, 0x00AAAA becomes 00, AA, AA.
    std::vector<std::uint8_t> colormap;
    for (const std::uint32_t rgb : image.palette) {
        colormap.push_back(static_cast<std::uint8_t>(rgb >> 16));
        colormap.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
        colormap.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(image.palette.size());

    // First call measures, second writes.
    png_alloc_size_t size = 0;
    // With a null buffer libpng only stores the needed byte count in size. A row stride of 0 means
    // rows are packed at width bytes.
    if (png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, colormap.data()) == 0)
        throw std::runtime_error(std::string("libpng: ") + png.message);
    std::vector<std::uint8_t> bytes(size);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, colormap.data()) == 0)
        throw std::runtime_error(std::string("libpng: ") + png.message);
    // Trims the buffer to the byte count the writing call reports back in size.
    bytes.resize(size);
    return bytes;
}

}  // namespace zorkat::screenview
