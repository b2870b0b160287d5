/*
 * Renders a screen image into a palette PNG, one 8 x 16 pixel cell per character. It decides for
 * every output pixel whether it is foreground or background and hands the resulting indices to
 * encodePng. Glyph shapes come first from a loaded PSF font, looked up by the Unicode value of the
 * CP437 byte. Failing that they come from blockPixel's drawn blocks and shades, and otherwise from
 * a fixed box outline. loadPsfFont parses PSF1 and PSF2 files into per-glyph bitmaps plus a
 * code-point-to-glyph list that glyphFor searches.
 */
#include "PngRender.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "ColourSequences.h"
#include "Cp437.h"
#include "PngFile.h"

namespace zorkat::screenview {
namespace {

constexpr int cellWidth = 8, cellHeight = 16;
constexpr int imageWidth = cellWidth * screenColumns, imageHeight = cellHeight * screenRows;

// The program's own palette, as 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> vgaPalette = [] {
    // Packs the program's RGB triples as 0xRRGGBB, the form IndexedImage takes. Index order is
    // kept, so an attribute nibble maps straight to a palette entry.
    std::array<std::uint32_t, 16> rgb{};
    for (std::size_t at = 0; at < rgb.size(); ++at) {
        const terminal::Rgb& colour = terminal::vgaPalette.at(at);
        rgb.at(at) = (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
    }
    return rgb;
}();

// Whether pixel (x, y) of a cell is foreground for the glyphs drawn without a font.
std::optional<bool> blockPixel(std::uint8_t glyph, int x, int y) {
    // Gives a definite on/off only for glyphs the tool draws itself and nullopt for every other
    // glyph, which sends renderPng to the box. Halves split at row 8 or column 4 of the cell:
    // glyph 220 is on at y 8 and off at y 7.
    switch (glyph) {
        case 219: return true;
        case 220: return y >= cellHeight / 2;
        case 223: return y < cellHeight / 2;
        case 221: return x < cellWidth / 2;
        case 222: return x >= cellWidth / 2;
        // Sets two pixels of each 4 x 4 block, at (1, 0) and (3, 2).
        case 176: return (y % 4 == 0 && x % 4 == 1) || (y % 4 == 2 && x % 4 == 3);  // 25 %
        case 177: return (x + y) % 2 == 0;                                          // 50 %
        case 178:
            return !((y % 4 == 0 && x % 4 == 1) || (y % 4 == 2 && x % 4 == 3)) &&
                   !((y % 2 == 1) && (x % 4 == 2));  // ~75 %
        // Blank glyphs are all background, whatever the font holds.
        case 32:
        case 0:
        case 255: return false;
        default: return std::nullopt;
    }
}

// Little-endian reads, as the PSF headers and PSF1 table store values. Callers must keep i + 1 (or
// i + 3) inside d.
std::uint16_t read16(const std::vector<std::uint8_t>& d, std::size_t i) {
    return static_cast<std::uint16_t>(d[i] | (d[i + 1] << 8));
}
std::uint32_t read32(const std::vector<std::uint8_t>& d, std::size_t i) {
    return static_cast<std::uint32_t>(d[i] | (d[i + 1] << 8) | (d[i + 2] << 16)) |
           (static_cast<std::uint32_t>(d[i + 3]) << 24);
}

}  // namespace

// Linear search in which the first matching entry wins. An entry whose index lies past the glyph
// list is skipped rather than read.
const std::vector<std::uint8_t>* PsfFont::glyphFor(char32_t c) const {
    for (const auto& [code, index] : unicode) {
        if (code == c && index < glyphs.size()) return &glyphs[index];
    }
    return nullptr;
}

std::optional<PsfFont> loadPsfFont(const std::string& path) {
    // An unreadable file yields an empty vector, which fails both magic checks and ends in
    // nullopt.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PsfFont font;
    if (d.size() > 4 && d[0] == 0x36 && d[1] == 0x04) {  // PSF1
        // Bit 0 of the mode byte selects 512 glyphs instead of 256. The fourth byte is the glyph
        // height and also the bytes per glyph, since width stays 8. For example, height 16 gives
        // 256 glyphs of 16 bytes occupying bytes 4 to 4099.
        const std::size_t count = (d[2] & 1) ? 512 : 256, size = d[3];
        font.height = d[3];
        if (d.size() < 4 + count * size) return std::nullopt;
        for (std::size_t g = 0; g < count; ++g)
            font.glyphs.emplace_back(d.begin() + static_cast<std::ptrdiff_t>(4 + g * size),
                                     d.begin() + static_cast<std::ptrdiff_t>(4 + (g + 1) * size));
        // Table entries are 16-bit values. 0xFFFF moves on to the next glyph, and 0xFFFE starts
        // sequences that are skipped until that terminator, so only single code points are
        // recorded.
        std::size_t i = 4 + count * size, glyph = 0;
        bool inSequence = false;
        // Bits 1 and 2 of the mode byte mark that a table is present. Without them the font has no
        // Unicode entries, and glyphFor never finds a glyph.
        if (d[2] & 0x06) {
            while (i + 1 < d.size() && glyph < count) {
                const std::uint16_t u = read16(d, i);
                i += 2;
                if (u == 0xFFFF)
                    ++glyph, inSequence = false;
                else if (u == 0xFFFE)
                    inSequence = true;
                else if (!inSequence)
                    font.unicode.emplace_back(u, glyph);
            }
        }
        return font;
    }
    if (d.size() > 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {  // PSF2
        // Header fields sit at fixed offsets. Bitmaps start at the stored header size, not
        // necessarily at 32.
        const std::uint32_t header = read32(d, 8), flags = read32(d, 12), count = read32(d, 16), size = read32(d, 20);
        font.height = static_cast<int>(read32(d, 24));
        font.width = static_cast<int>(read32(d, 28));
        if (d.size() < header + count * size) return std::nullopt;
        for (std::size_t g = 0; g < count; ++g)
            font.glyphs.emplace_back(d.begin() + static_cast<std::ptrdiff_t>(header + g * size),
                                     d.begin() + static_cast<std::ptrdiff_t>(header + (g + 1) * size));
        std::size_t i = header + count * size, glyph = 0;
        bool inSequence = false;
        // Flag bit 0 marks a UTF-8 table. In it, 0xFF moves to the next glyph and 0xFE starts
        // sequences, which are skipped.
        if (flags & 1) {
            while (i < d.size() && glyph < count) {
                const std::uint8_t lead = d[i];
                if (lead == 0xFF) {
                    ++glyph;
                    ++i;
                    inSequence = false;
                    continue;
                }
                if (lead == 0xFE) {
                    inSequence = true;
                    ++i;
                    continue;
                }
                // The lead byte decides how many continuation bytes follow, and the mask keeps its
                // payload bits. For example, 0xC3 0xA9 gives extra 1, 0xC3 & 0x1F = 0x03, then
                // (0x03 << 6) | 0x29 = 0xE9.
                int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
                char32_t c = extra == 0 ? char32_t{lead} : static_cast<char32_t>(lead & (0x3F >> extra));
                ++i;
                // A sequence cut short by the file end is recorded with the bits read so far.
                for (int k = 0; k < extra && i < d.size(); ++k, ++i) c = (c << 6) | (d[i] & 0x3Fu);
                if (!inSequence) font.unicode.emplace_back(c, glyph);
            }
        }
        return font;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> renderPng(const ScreenImage& image, const PsfFont* font, int scale) {
    // A scale below 1, such as atoi's 0 for a non-number, is raised to 1.
    scale = std::max(1, scale);
    IndexedImage out;
    out.width = imageWidth * scale;
    out.height = imageHeight * scale;
    out.palette.assign(vgaPalette.begin(), vgaPalette.end());
    out.pixels.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int sy = 0; sy < out.height; ++sy) {
        // Each output pixel maps back to a screen pixel by integer division, then to a 1-based
        // cell and a position inside it. For example, scale 2 and sy 37 give py 18, row 2, y 2.
        const int py = sy / scale, row = py / cellHeight + 1, y = py % cellHeight;
        for (int sx = 0; sx < out.width; ++sx) {
            const int px = sx / scale, column = px / cellWidth + 1, x = px % cellWidth;
            const std::uint8_t glyph = image[cellOffset(column, row)];
            const std::uint8_t attribute = image[cellOffset(column, row) + 1];
            bool on = false;
            if (const auto* bitmap = font ? font->glyphFor(cp437::toUnicode[glyph]) : nullptr) {
                // Font rows are stretched or squeezed to the 16-row cell: with an 8-row font, y 15
                // reads fy 7. Columns are not scaled, so only the first 8 columns of a wider glyph
                // are read.
                const int fy = y * font->height / cellHeight;
                const std::size_t rowBytes = static_cast<std::size_t>((font->width + 7) / 8);
                const std::size_t at = static_cast<std::size_t>(fy) * rowBytes + static_cast<std::size_t>(x / 8);
                // Bits are read most significant first. An offset past the bitmap counts as off.
                on = at < bitmap->size() && ((*bitmap)[at] & (0x80 >> (x % 8))) != 0;
            } else if (const auto block = blockPixel(glyph, x, y)) {
                on = *block;
            } else {
                // The box is the outline of columns 1 to 6 and rows 3 to 12.
                on = (x >= 1 && x <= 6 && (y == 3 || y == 12)) || ((x == 1 || x == 6) && y >= 3 && y <= 12);
            }
            // Foreground takes the low nibble, so all 16 colours. Background takes only three
            // bits, so the blink bit is dropped. For example, 0x7B gives on 11 and off 7.
            out.pixels.push_back(static_cast<std::uint8_t>(on ? (attribute & 0x0F) : ((attribute >> 4) & 0x07)));
        }
    }
    return encodePng(out);
}

}  // namespace zorkat::screenview
