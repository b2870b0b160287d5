#pragma once
// Renders a picture as a 640 x 400 PNG (8 x 16 pixel cells, VGA palette) for reviewing the art.
// Glyphs come from a PSF console font (PSF1 or PSF2 with a Unicode table, as in
// /usr/share/consolefonts) when one is given. Without a font, or for a glyph the font lacks, block,
// half-block and shade glyphs are drawn by the tool and the others as a small box.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ScreenImage.h"

namespace zorkat::screenview {

struct PsfFont {
    int width = 8, height = 16;
    std::vector<std::vector<std::uint8_t>> glyphs;          // one bitmap per glyph, rows of (width+7)/8 bytes
    std::vector<std::pair<char32_t, std::size_t>> unicode;  // code point -> glyph index
    [[nodiscard]] const std::vector<std::uint8_t>* glyphFor(char32_t c) const;
};

// Reads an uncompressed PSF font; nothing when the file is unreadable or not a PSF font.
std::optional<PsfFont> loadPsfFont(const std::string& path);

// The PNG file bytes of `image`, each screen pixel drawn `scale` x `scale` times.
std::vector<std::uint8_t> renderPng(const ScreenImage& image, const PsfFont* font, int scale = 1);

}  // namespace zorkat::screenview
