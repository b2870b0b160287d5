// The picture compiler: a well-formed source becomes the expected bytes, and every kind of mistake
// is reported with the picture, row and column it is in.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Cp437.h"
#include "HexDigit.h"
#include "PictureSource.h"
#include "PixelLegend.h"
#include "Utf8.h"

namespace {

using zorkat::cellOffset;
using zorkat::pictures::compilePicture;
using zorkat::pictures::noPixelGlyph;
using zorkat::pictures::PictureError;
using zorkat::pictures::PixelCode;
using zorkat::pictures::pixelGlyph;
using zorkat::pictures::pixelLegend;

std::string layer(const std::string& name, char fill, int rows = 25) {
    std::string out = "[" + name + "]\n";
    for (int row = 1; row <= rows; ++row) out += "|" + std::string(80, fill) + "|\n";
    return out;
}

// A blank picture whose layer rows can be replaced one by one.
struct Source {
    std::string glyphs = layer("glyphs", ' ');
    std::string foreground = layer("foreground", '7');
    std::string background = layer("background", '0');
    std::string pixels;

    void setRow(std::string& text, int row, const std::string& content) {
        std::size_t start = text.find('\n') + 1;
        for (int r = 1; r < row; ++r) start = text.find('\n', start) + 1;
        const std::size_t end = text.find('\n', start);
        text.replace(start, end - start, "|" + content + "|");
    }
    [[nodiscard]] std::string text() const { return "; a test picture\n" + glyphs + foreground + background + pixels; }
};

std::string errorOf(const Source& source) {
    try {
        compilePicture("Bad", source.text());
    } catch (const PictureError& error) {
        return error.what();
    }
    return "no error";
}

TEST(PictureSource, LayersGiveGlyphAndAttribute) {
    Source source;
    source.setRow(source.glyphs, 3, "┌─┐" + std::string(77, ' '));
    source.setRow(source.foreground, 3, "B38" + std::string(77, '7'));
    source.setRow(source.background, 3, "007" + std::string(77, '0'));
    const auto image = compilePicture("Good", source.text());
    EXPECT_EQ(image[cellOffset(1, 3)], 218);
    EXPECT_EQ(image[cellOffset(1, 3) + 1], 0x0B);
    EXPECT_EQ(image[cellOffset(2, 3)], 196);
    EXPECT_EQ(image[cellOffset(2, 3) + 1], 0x03);
    EXPECT_EQ(image[cellOffset(3, 3)], 191);
    EXPECT_EQ(image[cellOffset(3, 3) + 1], 0x78);
    EXPECT_EQ(image[cellOffset(80, 25)], 32);
    EXPECT_EQ(image[cellOffset(80, 25) + 1], 0x07);
}

TEST(PictureSource, PixelPairsBecomeHalfBlocks) {
    Source source;
    // Cells: white over nothing, nothing over grey, white/white, white over grey, grey over dark,
    // a shade cell, and an empty cell that leaves the layer's glyph.
    source.setRow(source.glyphs, 2, std::string(6, ' ') + "X" + std::string(73, ' '));
    source.pixels = "[pixels 1 2]\n|W.WWg2.|\n|.gWgd2.|\n";
    const auto image = compilePicture("Good", source.text());
    struct Expected {
        int column, glyph, attribute;
    };
    for (const auto& e :
         {Expected{1, 223, 0x0F}, Expected{2, 220, 0x07}, Expected{3, 219, 0x0F}, Expected{4, 223, 0x7F},
          Expected{5, 220, 0x78}, Expected{6, 177, 0x7F}, Expected{7, 'X', 0x07}}) {
        EXPECT_EQ(image[cellOffset(e.column, 2)], e.glyph) << "column " << e.column;
        EXPECT_EQ(image[cellOffset(e.column, 2) + 1], e.attribute) << "column " << e.column;
    }
}

// Every kind of mistake, each named with the picture, row and column it is in.
TEST(PictureSource, EveryMistakeNamesItsPlace) {
    struct Mistake {
        const char* what;
        std::function<void(Source&)> make;
        std::string message;
    };
    auto glyphAt4 = [](const std::string& bad) {
        return [bad](Source& s) { s.setRow(s.glyphs, 6, std::string(3, ' ') + bad + std::string(76, ' ')); };
    };
    const std::string notUtf8 = "picture Bad, row 6, column 4: text is not valid UTF-8";
    const Mistake mistakes[] = {
        {"a glyph outside code page 437",
         [](Source& s) { s.setRow(s.glyphs, 5, std::string(9, ' ') + "€" + std::string(70, ' ')); },
         "picture Bad, row 5, column 10: glyph U+20AC is not in code page 437"},
        // The decoder is strict: an overlong form or a surrogate is not a character, even when it
        // would decode to one in the code page.
        {"an overlong space", glyphAt4("\xC0\xA0"), notUtf8},
        {"an overlong three-byte form", glyphAt4("\xE0\x80\xA0"), notUtf8},
        {"a surrogate", glyphAt4("\xED\xA0\x80"), notUtf8},
        {"a byte that never starts a character", glyphAt4("\xFF"), notUtf8},
        {"a cut character", glyphAt4("\xE2\x96"), notUtf8},
        {"a narrow row", [](Source& s) { s.setRow(s.glyphs, 7, std::string(79, ' ')); },
         "picture Bad, row 7, column 80: [glyphs] row has 79 cells, needs 80"},
        {"a wide row", [](Source& s) { s.setRow(s.foreground, 12, std::string(81, '7')); },
         "picture Bad, row 12, column 81: [foreground] row has 81 cells, needs 80"},
        {"a missing row", [](Source& s) { s.glyphs = layer("glyphs", ' ', 24); },
         "picture Bad, row 25, column 1: [glyphs] has 24 rows, needs 25"},
        {"the blink bit",
         [](Source& s) { s.setRow(s.background, 9, std::string(30, '0') + "8" + std::string(49, '0')); },
         "picture Bad, row 9, column 31: the blink bit is set"},
        {"a background other than black or light grey",
         [](Source& s) { s.setRow(s.background, 25, std::string(79, '0') + "1"); },
         "picture Bad, row 25, column 80: background 1 is neither black (0) nor light grey (7)"},
        {"pixels that need another background", [](Source& s) { s.pixels = "[pixels 10 4]\n|..W|\n|..d|\n"; },
         "picture Bad, row 4, column 12: two pixels of one cell need one of them light grey (the only background "
         "besides black)"},
        {"a half shade cell", [](Source& s) { s.pixels = "[pixels 1 1]\n|..|\n|..|\n|.2|\n|.W|\n"; },
         "picture Bad, row 2, column 2: a shade or half-width pixel code must fill both pixels of its cell"},
        {"a pixel map past the edge", [](Source& s) { s.pixels = "[pixels 79 1]\n|WWW|\n|WWW|\n"; },
         "picture Bad, row 1, column 81: the pixel map runs past column 80"},
    };
    for (const Mistake& mistake : mistakes) {
        Source source;
        mistake.make(source);
        EXPECT_EQ(errorOf(source), mistake.message) << mistake.what;
    }
}

// Every code of the legend fills a cell as its row says: a whole-cell code with its glyph and
// colours, a pixel code over no pixel as an upper half in its colour.
TEST(PictureSource, EveryLegendCodeGivesItsCell) {
    for (const PixelCode& row : pixelLegend) {
        if (row.glyph == noPixelGlyph) continue;
        const bool pixel = row.glyph == pixelGlyph;
        Source source;
        const std::string code(1, static_cast<char>(row.code));
        source.pixels = "[pixels 5 5]\n|" + code + "|\n|" + (pixel ? std::string(".") : code) + "|\n";
        const auto image = compilePicture("Good", source.text());
        EXPECT_EQ(image[cellOffset(5, 5)], pixel ? 223 : row.glyph) << code;
        EXPECT_EQ(image[cellOffset(5, 5) + 1], row.foreground | row.background << 4) << code;
    }
}

// docs/pictures.md lists the legend for people who draw; it must say what the compiler does.
TEST(PictureSource, TheDocumentedLegendIsTheCompilersTable) {
    std::ifstream docs(ZORKAT_DOCS_DIR "/pictures.md");
    ASSERT_TRUE(docs) << "cannot read docs/pictures.md";
    std::vector<PixelCode> documented;
    for (std::string line; std::getline(docs, line);) {
        // "| `c` | glyph | F | B | meaning |"
        if (line.rfind("| `", 0) != 0 || line.size() < 6 || line[4] != '`') continue;
        std::vector<std::string> cells;
        std::istringstream fields(line.substr(1));
        for (std::string cell; std::getline(fields, cell, '|');) {
            cells.push_back(cell.substr(1, cell.size() - 2));  // one blank each side
        }
        if (cells.size() != 5) continue;
        const std::string& glyph = cells[1];
        const auto read =
            zorkat::readUtf8(std::span(reinterpret_cast<const std::uint8_t*>(glyph.data()), glyph.size()));
        const auto byte =
            glyph == "blank" ? std::optional<std::uint8_t>(32) : zorkat::cp437::fromUnicode(read.codePoint);
        ASSERT_TRUE(byte && cells[2].size() == 1 && cells[3].size() == 1) << line;
        documented.push_back({static_cast<char32_t>(cells[0][1]), *byte,
                              *zorkat::hexDigit(static_cast<unsigned char>(cells[2][0])),
                              *zorkat::hexDigit(static_cast<unsigned char>(cells[3][0]))});
    }
    ASSERT_EQ(documented.size(), pixelLegend.size());
    for (std::size_t i = 0; i < pixelLegend.size(); ++i) {
        const PixelCode &doc = documented[i], &table = pixelLegend[i];
        EXPECT_EQ(doc.code, table.code) << "row " << i;
        EXPECT_EQ(doc.glyph, table.glyph) << "row " << i;
        EXPECT_EQ(doc.foreground, table.foreground) << "row " << i;
        EXPECT_EQ(doc.background, table.background) << "row " << i;
    }
}

}  // namespace
