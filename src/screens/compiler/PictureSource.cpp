/*
 * Translates a picture's sectioned UTF-8 source into screen bytes and checks the result. The
 * source is split into lines and grouped under bracketed headers. Each section is then applied in
 * source order to three per-cell planes (glyph, foreground, background), so a later section
 * overwrites what an earlier one set. Glyph and colour sections replace every cell, while a pixel
 * map writes only the cells it covers with a non-blank pixel pair. The planes are packed into
 * glyph and attribute bytes and put through the same blink and background checks as any built-in
 * picture, and each mistake throws PictureError naming either a cell or a source line.
 */
#include "PictureSource.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <sstream>
#include <vector>

#include "Cp437.h"
#include "HexDigit.h"
#include "PixelLegend.h"
#include "Utf8.h"

namespace zorkat::pictures {
namespace {

constexpr std::uint8_t blankGlyph = 32;
// The full, lower-half and upper-half block bytes that cellOfPixels pairs two pixels into.
constexpr std::uint8_t fullBlock = 219, lowerHalf = 220, upperHalf = 223;
constexpr std::uint8_t lightGrey = 7;  // the one background besides black

// One line of the source with its 1-based line number, for messages about the source itself.
struct SourceLine {
    // Counted over every line of the source, blank and ';' lines included, so it matches an
    // editor's line numbers.
    int number;
    // A view into the caller's source text, so that text must outlive every SourceLine and Section
    // built from it.
    std::string_view text;
};

// Reports a mistake at a picture cell by 1-based row and column; failLine below reports one at a
// source line instead, for errors not tied to a cell.
[[noreturn]] void fail(std::string_view picture, int row, int column, const std::string& what) {
    std::ostringstream message;
    message << "picture " << picture << ", row " << row << ", column " << column << ": " << what;
    throw PictureError(message.str());
}

[[noreturn]] void failLine(std::string_view picture, int line, const std::string& what) {
    std::ostringstream message;
    message << "picture " << picture << ", source line " << line << ": " << what;
    throw PictureError(message.str());
}

// Decodes UTF-8 into code points. A framed row starts with its '|', so the number of code points
// before a bad one is the column of its cell; one in the frame's place is reported at column 1.
std::vector<char32_t> decodeUtf8(std::string_view text, std::string_view picture, int row) {
    std::vector<char32_t> out;
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Read read = readUtf8(bytes.subspan(i));
        if (read.status != Utf8Read::Status::character) {
            fail(picture, row, static_cast<int>(std::max<std::size_t>(out.size(), 1)), "text is not valid UTF-8");
        }
        out.push_back(read.codePoint);
        i += read.length;
    }
    return out;
}

// Writes the code point in hex without padding, so é gives "U+E9" and U+2588 gives "U+2588".
std::string describe(char32_t c) {
    std::ostringstream s;
    s << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(c);
    return s.str();
}

// The content of a framed row "|...|", as code points, checked to be `width` wide.
std::vector<char32_t> framedRow(const SourceLine& line, std::string_view picture, int row, std::size_t width,
                                std::string_view layer) {
    std::vector<char32_t> cells = decodeUtf8(line.text, picture, row);
    if (cells.size() < 2 || cells.front() != U'|' || cells.back() != U'|') {
        failLine(picture, line.number,
                 std::string(layer) + " row " + std::to_string(row) + " must be framed by '|' at both ends");
    }
    cells.erase(cells.begin());
    cells.pop_back();
    // The reported column is the first missing or first surplus cell: 78 cells of 80 give column
    // 79, and 82 give column 81.
    if (cells.size() != width) {
        fail(
            picture, row, static_cast<int>(std::min(cells.size(), width) + 1),
            std::string(layer) + " row has " + std::to_string(cells.size()) + " cells, needs " + std::to_string(width));
    }
    return cells;
}

// One bracketed section: its header line, the header's first word, the rest after the first blank,
// and the remaining lines up to the next header.
struct Section {
    SourceLine header;
    std::string name;  // "glyphs", "foreground", "background" or "pixels"
    std::string arguments;
    std::vector<SourceLine> rows;
};

std::vector<Section> splitSections(std::string_view picture, std::string_view source) {
    std::vector<Section> sections;
    int number = 0;
    std::size_t start = 0;
    // The condition lets a last line without a trailing newline be read; each pass breaks once the
    // line reaching the end of the source has been handled.
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view text = source.substr(start, end - start);
        // Drops a trailing CR so that sources saved with CRLF endings read the same.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        ++number;
        start = end + 1;
        // Blank and ';' lines are skipped but have already advanced the line number.
        if (text.empty() || text.front() == ';') {
            if (end == source.size()) break;
            continue;
        }
        // Any line starting with '[' is a header, which is why layer rows are framed by '|'. Text
        // after the first ']' is ignored: "[pixels 10 3]" gives name "pixels" and arguments "10
        // 3", and "[glyphs]" has no blank, so substr(0, npos) takes the whole header.
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            if (close == std::string_view::npos) failLine(picture, number, "section header without ']'");
            std::string header(text.substr(1, close - 1));
            const std::size_t blank = header.find(' ');
            Section section{{number, text}, header.substr(0, blank), {}, {}};
            if (blank != std::string::npos) section.arguments = header.substr(blank + 1);
            sections.push_back(std::move(section));
        } else {
            // Every other line belongs to the latest header.
            if (sections.empty()) failLine(picture, number, "text before the first section header");
            sections.back().rows.push_back({number, text});
        }
        if (end == source.size()) break;
    }
    return sections;
}

// Three planes holding one value per cell in row-major order, filled by the sections and packed
// into screen bytes only at the end.
struct Layers {
    std::array<std::uint8_t, 80 * 25> glyph{};
    std::array<std::uint8_t, 80 * 25> foreground{};
    std::array<std::uint8_t, 80 * 25> background{};
};

// Maps a 1-based column and row to the planes' 0-based row-major position: with 80 columns, column
// 3 of row 2 is 82.
std::size_t index(int column, int row) { return static_cast<std::size_t>((row - 1) * screenColumns + (column - 1)); }

// A shortfall is reported at the first absent row and a surplus at the first extra one: 24 rows
// give row 25, and 26 give row 26.
void checkRowCount(std::string_view picture, const Section& section) {
    if (section.rows.size() != static_cast<std::size_t>(screenRows)) {
        const int row = static_cast<int>(std::min(section.rows.size(), static_cast<std::size_t>(screenRows)) + 1);
        fail(picture, row, 1,
             "[" + section.name + "] has " + std::to_string(section.rows.size()) + " rows, needs " +
                 std::to_string(screenRows));
    }
}

// Every cell's glyph is replaced, so a [glyphs] section after a [pixels] one overwrites the map's
// glyphs while its colours stay.
void readGlyphs(std::string_view picture, const Section& section, Layers& layers) {
    checkRowCount(picture, section);
    for (int row = 1; row <= screenRows; ++row) {
        const auto cells =
            framedRow(section.rows[static_cast<std::size_t>(row - 1)], picture, row, screenColumns, "[glyphs]");
        for (int column = 1; column <= screenColumns; ++column) {
            const char32_t c = cells[static_cast<std::size_t>(column - 1)];
            const auto byte = cp437::fromUnicode(c);
            if (!byte) fail(picture, row, column, "glyph " + describe(c) + " is not in code page 437");
            layers.glyph[index(column, row)] = *byte;
        }
    }
}

// Stores each cell's digit value 0-15 in the given plane. Whether that value is allowed as a
// background is left to checkPicture after packing.
void readDigits(std::string_view picture, const Section& section, std::array<std::uint8_t, 80 * 25>& layer) {
    checkRowCount(picture, section);
    const std::string label = "[" + section.name + "]";
    for (int row = 1; row <= screenRows; ++row) {
        const auto cells =
            framedRow(section.rows[static_cast<std::size_t>(row - 1)], picture, row, screenColumns, label);
        for (int column = 1; column <= screenColumns; ++column) {
            const auto digit = hexDigit(cells[static_cast<std::size_t>(column - 1)]);
            if (!digit) fail(picture, row, column, label + " needs a hex digit 0-F");
            layer[index(column, row)] = *digit;
        }
    }
}

// What one cell of a pixel map becomes.
struct Cell {
    std::uint8_t glyph;
    std::uint8_t foreground;
    std::uint8_t background;
};

// True for a legend code that is neither the blank nor the pixel, i.e. a shade or half-width glyph
// that covers the whole cell.
bool isWholeCell(const PixelCode* pixel) {
    return pixel != nullptr && pixel->glyph != noPixelGlyph && pixel->glyph != pixelGlyph;
}

// The cell of a top and a bottom pixel; nothing when both are empty (the layers show through).
std::optional<Cell> cellOfPixels(char32_t top, char32_t bottom, std::string_view picture, int row, int column) {
    // The whole-cell test runs before the legend test, so a code outside the legend that sits
    // beside a shade code is reported as an unfilled cell rather than as an unknown pixel.
    const PixelCode* upper = pixelCode(top);
    const PixelCode* lower = pixelCode(bottom);
    if (isWholeCell(upper) || isWholeCell(lower)) {
        // Equal code points mean both pointers are the same legend row, so reading upper below is
        // sound even when only lower was the whole-cell code.
        if (top != bottom)
            fail(picture, row, column, "a shade or half-width pixel code must fill both pixels of its cell");
        return Cell{upper->glyph, upper->foreground, upper->background};
    }
    if (upper == nullptr || lower == nullptr) {
        fail(picture, row, column,
             "pixel " + describe(upper == nullptr ? top : bottom) + " is not in the pixel legend");
    }
    const bool topSet = upper->glyph == pixelGlyph, bottomSet = lower->glyph == pixelGlyph;
    // '.' over '.' leaves the cell to the layers. A single pixel becomes a half block on black:
    // 'W' over '.' gives the upper half in 15 on 0.
    if (!topSet && !bottomSet) return std::nullopt;
    if (!bottomSet) return Cell{upperHalf, upper->foreground, 0};
    if (!topSet) return Cell{lowerHalf, lower->foreground, 0};
    // The same colour twice becomes a full block, so 'g' over 'g' gives █ 7 on 0 rather than a
    // half block on grey. With two colours, 'W' over 'g' gives ▀ 15 on 7, 'g' over 'W' gives ▄ 15
    // on 7, and 'W' over 'y' fails.
    if (upper->foreground == lower->foreground) return Cell{fullBlock, upper->foreground, 0};
    if (lower->foreground == lightGrey) return Cell{upperHalf, upper->foreground, lightGrey};
    if (upper->foreground == lightGrey) return Cell{lowerHalf, lower->foreground, lightGrey};
    fail(picture, row, column,
         "two pixels of one cell need one of them light grey (the only background besides black)");
}

void layPixels(std::string_view picture, const Section& section, Layers& layers) {
    int left = 0, top = 0;
    std::istringstream arguments(section.arguments);
    // The arguments must read as two integers giving the map's top left cell: "[pixels 10 3]" puts
    // the first cell at column 10, row 3.
    if (!(arguments >> left >> top) || left < 1 || left > screenColumns || top < 1 || top > screenRows) {
        failLine(picture, section.header.number, "[pixels C R] needs a column 1-80 and a row 1-25");
    }
    if (section.rows.size() % 2 != 0) {
        failLine(picture, section.header.number, "a pixel map needs an even number of pixel rows");
    }
    const int cellRows = static_cast<int>(section.rows.size() / 2);
    // Reported at row 26, the first row beyond the screen. A map starting at row 24 may have at
    // most two cell rows (four pixel rows).
    if (top + cellRows - 1 > screenRows) {
        fail(picture, screenRows + 1, left, "the pixel map runs below row 25");
    }
    std::size_t width = 0;
    for (int cellRow = 0; cellRow < cellRows; ++cellRow) {
        const int row = top + cellRow;
        const auto& upperLine = section.rows[static_cast<std::size_t>(2 * cellRow)];
        const auto& lowerLine = section.rows[static_cast<std::size_t>(2 * cellRow + 1)];
        // The first pair fixes the width from its upper row's code points minus the two frames.
        // Every later row, upper and lower, must match that width, so framedRow reports any ragged
        // row.
        const std::size_t expected = width == 0 ? decodeUtf8(upperLine.text, picture, row).size() - 2 : width;
        const auto upper = framedRow(upperLine, picture, row, expected, "[pixels]");
        const auto lower = framedRow(lowerLine, picture, row, expected, "[pixels]");
        width = expected;
        // The overrun is reported at column 81 whatever its size: a width of 7 from column 75
        // would end at 81.
        if (left + static_cast<int>(width) - 1 > screenColumns) {
            fail(picture, row, screenColumns + 1, "the pixel map runs past column 80");
        }
        for (std::size_t x = 0; x < width; ++x) {
            const int column = left + static_cast<int>(x);
            // A blank pair writes nothing, so the cell keeps the glyph and colours given by the
            // defaults or by earlier sections.
            if (const auto cell = cellOfPixels(upper[x], lower[x], picture, row, column)) {
                layers.glyph[index(column, row)] = cell->glyph;
                layers.foreground[index(column, row)] = cell->foreground;
                layers.background[index(column, row)] = cell->background;
            }
        }
    }
}

}  // namespace

ScreenImage compilePicture(std::string_view name, std::string_view source) {
    Layers layers;
    // Values for cells that no section sets: a blank glyph, foreground 7 and background 0. A
    // [glyphs] section is still required below.
    layers.glyph.fill(blankGlyph);
    layers.foreground.fill(7);
    layers.background.fill(0);
    bool haveGlyphs = false;
    // Sections apply in source order and a repeated section overwrites the earlier one, so a
    // [foreground] after a [pixels] map replaces the map's colours.
    for (const Section& section : splitSections(name, source)) {
        if (section.name == "glyphs") {
            readGlyphs(name, section, layers);
            haveGlyphs = true;
        } else if (section.name == "foreground") {
            readDigits(name, section, layers.foreground);
        } else if (section.name == "background") {
            readDigits(name, section, layers.background);
        } else if (section.name == "pixels") {
            layPixels(name, section, layers);
        } else {
            failLine(name, section.header.number, "unknown section [" + section.name + "]");
        }
    }
    // Reported at row 1, column 1, since no source line holds the omission.
    if (!haveGlyphs) fail(name, 1, 1, "the picture has no [glyphs] layer");

    ScreenImage image{};
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const std::size_t i = index(column, row);
            // Each cell is a glyph byte followed by its attribute, with the foreground in the low
            // nibble and the background in the high one: foreground 15 on background 7 gives 0x7F.
            image[cellOffset(column, row)] = layers.glyph[i];
            image[cellOffset(column, row) + 1] =
                static_cast<std::uint8_t>(layers.foreground[i] | (layers.background[i] << 4));
        }
    }
    // Applies the built-in rules to the packed bytes. This rejects [background] digits other than
    // 0 and 7, including 8-F, which land in the blink bit.
    checkPicture(name, image);
    return image;
}

void checkPicture(std::string_view name, const ScreenImage& image) {
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            // Bit 7 is the blink bit and bits 4-6 are the background. Cells are scanned in
            // row-major order and blink is tested first, so 0x87 fails on blink and 0x17 fails on
            // background 1.
            const std::uint8_t attribute = image[cellOffset(column, row) + 1];
            if ((attribute & 0x80) != 0) fail(name, row, column, "the blink bit is set");
            const int background = (attribute >> 4) & 0x07;
            if (background != 0 && background != 7) {
                fail(name, row, column,
                     "background " + std::to_string(background) + " is neither black (0) nor light grey (7)");
            }
        }
    }
}

}  // namespace zorkat::pictures
