// The six built-in pictures against their fixed layout and the input places of the kinds table: every listed text
// at its exact cell, the free areas blank, the attribute rules, the bands and the help box.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Cp437.h"
#include "FormInputPlaces.h"
#include "ScreenImages.h"

namespace {

using zorkat::cellOffset;
using zorkat::ScreenImage;
using zorkat::screenImageFor;
using zorkat::ScreenImageId;

// Pairs a picture id with the name printed in failure messages; the two tables below let a test
// loop over every picture or over the four forms only.
struct Named {
    const char* name;
    ScreenImageId id;
};
// All six ids, used by the attribute-rule and identity tests.
const Named allPictures[] = {{"Intro", ScreenImageId::Intro},
                             {"MainMenu", ScreenImageId::MainMenu},
                             {"ArtistForm", ScreenImageId::ArtistForm},
                             {"MusikForm", ScreenImageId::MusikForm},
                             {"CourierForm", ScreenImageId::CourierForm},
                             {"DistForm", ScreenImageId::DistForm}};
// The four form pictures, the only ones these tests pass to sidesOf and formInputPlacesOf.
const Named formPictures[] = {{"ArtistForm", ScreenImageId::ArtistForm},
                              {"MusikForm", ScreenImageId::MusikForm},
                              {"CourierForm", ScreenImageId::CourierForm},
                              {"DistForm", ScreenImageId::DistForm}};

// Each cell is two bytes at cellOffset(column, row): the code page 437 glyph, then the attribute;
// columns run 1–80 and rows 1–25.
std::uint8_t glyphAt(const ScreenImage& image, int column, int row) { return image[cellOffset(column, row)]; }
std::uint8_t attributeAt(const ScreenImage& image, int column, int row) { return image[cellOffset(column, row) + 1]; }
// The low nibble is the foreground 0–15; attribute 0x78 gives 8, dark grey.
int foregroundAt(const ScreenImage& image, int column, int row) { return attributeAt(image, column, row) & 0x0F; }
// Bits 4–6 give the background; masking with 0x07 drops the blink bit, so 0xF8 still reads as 7
// here, and blink is checked on its own.
int backgroundAt(const ScreenImage& image, int column, int row) {
    return (attributeAt(image, column, row) >> 4) & 0x07;
}

// A character without a byte records a non-fatal failure and yields 0, so callers can still
// compare and report.
std::uint8_t byteOf(char32_t c) {
    const auto byte = zorkat::cp437::fromUnicode(c);
    EXPECT_TRUE(byte.has_value()) << "test text holds a character outside code page 437";
    return byte.value_or(0);
}

// ---- texts at their places -------------------------------------------------------------------

struct PlacedText {
    // column and row are where text[0] goes; each further character is one column to the right on
    // the same row, with no wrapping.
    int column;
    int row;
    std::u32string text;
};

// Every mismatch of `texts` on `image`, one message per wrong cell; empty when all are in place.
std::vector<std::string> misplacedTexts(const ScreenImage& image, const std::vector<PlacedText>& texts) {
    // Comparison is cell by cell, so a ten-character text off by one column can give up to ten
    // messages, each with the expected and found byte.
    std::vector<std::string> wrong;
    for (const auto& placed : texts) {
        for (std::size_t i = 0; i < placed.text.size(); ++i) {
            const int column = placed.column + static_cast<int>(i);
            if (glyphAt(image, column, placed.row) != byteOf(placed.text[i])) {
                wrong.push_back("row " + std::to_string(placed.row) + ", column " + std::to_string(column) +
                                ": expected byte " + std::to_string(byteOf(placed.text[i])) + ", found " +
                                std::to_string(glyphAt(image, column, placed.row)));
            }
        }
    }
    return wrong;
}

// Starts at column 14 on row 1 in every form, so Z, O and R land on columns 14, 16 and 18, which
// the colour test checks.
const std::u32string groupTitle = U"Z O R K A T   A R T   P R O D U C T i O N S";
// Artist and Musik put this footer at column 11, Courier and Dist at column 15.
const std::u32string footerSample = U"-App for Example OUT-APP.ZiP....GooD LuCK:)";

// Texts shared by the Artist, Musik and Courier forms; each form appends its own, and a later
// entry may cover an earlier one's cells, as the row 3 header does, so both must agree there.
std::vector<PlacedText> artistFamilyTexts() {
    return {
        {14, 1, groupTitle},
        {1, 3, U"┌──┘"},
        {40, 3, U"┌──┘XPiRENCE┌"},
        {3, 4, U"PERSoNAL STuFf"},
        {2, 5, U"ALiAS:"},
        {2, 6, U"ABRiViATiON:"},
        {2, 7, U"Real Name:"},
        {2, 8, U"Phone #:"},
        {2, 9, U"CiTY STaTE:"},
        {1, 10, U"└──── ── ─── -∙∙· ·"},
        {1, 12, U"┌──┘BBS iNFo┌"},
        {40, 12, U"┌──┘MESSAGE┌"},
        {3, 13, U"Do You Have a BBS?"},
        {3, 14, U"Name:"},
        {3, 15, U"Phone #:"},
        {3, 16, U"# of Nodes:"},
        {3, 17, U"Storage:"},
        {3, 18, U"Affils:"},
        {41, 13, U"Now Leave a BRiEF Message"},
        {41, 14, U"to the ZORKAT SENiOR Staff"},
        {41, 15, U"1."},
        {41, 16, U"2."},
        {41, 17, U"3."},
        {41, 18, U"4."},
        {41, 19, U"5."},
    };
}

// Adds the Artist title, header, two affiliation lines and a sixth note label at row 20, matching
// the 6 that noteLinesOf gives.
std::vector<PlacedText> artistFormTexts() {
    auto texts = artistFamilyTexts();
    texts.insert(texts.end(), {
                                  {26, 2, U"A R T     A P P"},
                                  {1, 3, U"┌──┘ART  APP┌"},
                                  {42, 5, U"Years as artist:"},
                                  {42, 6, U"Previous Affils:"},
                                  {42, 7, U"1."},
                                  {42, 8, U"2."},
                                  {41, 20, U"6."},
                                  {4, 22, U"Please ZiP this Up With One of your better ANSiS Using your Abriviation"},
                                  {11, 23, footerSample},
                              });
    return texts;
}

std::vector<PlacedText> musikFormTexts() {
    auto texts = artistFamilyTexts();
    texts.insert(texts.end(), {
                                  {22, 2, U"M U S i K       A P P"},
                                  {1, 3, U"┌──┘MUSiK APP┌"},
                                  {42, 5, U"Years as MUSiCiAN:"},
                                  {42, 6, U"Previous Affils:"},
                                  {42, 7, U"1."},
                                  {42, 8, U"2."},
                                  {41, 20, U"6."},
                                  {2, 22, U"Please ZiP this Up With One of your better Mods using your Abriviation"},
                                  {11, 23, footerSample},
                              });
    return texts;
}

// Courier has no row 20 label, so five note lines, and its right-hand questions start one row
// higher, at row 4, with a Present Affils block added.
std::vector<PlacedText> courierFormTexts() {
    auto texts = artistFamilyTexts();
    texts.insert(texts.end(), {
                                  {20, 2, U"C O U R i E R   A P P"},
                                  {1, 3, U"┌──┘COURiER APP┌"},
                                  {42, 4, U"Years as COURiER:"},
                                  {42, 5, U"Previous Affils:"},
                                  {42, 6, U"1."},
                                  {42, 7, U"Present Affils"},
                                  {42, 8, U"1."},
                                  {42, 9, U"2."},
                                  {16, 22, U"Please ZiP this Up using your Abriviation"},
                                  {15, 23, footerSample},
                              });
    return texts;
}

// Dist does not reuse the family list: its BBS box is on the left from row 4, its personal box on
// the right, and it has four note labels.
std::vector<PlacedText> distFormTexts() {
    return {
        {14, 1, groupTitle},
        {26, 2, U"D i S T   A P P"},
        {1, 4, U"┌──┘BBS iNFo┌"},
        {40, 4, U"┌──┘PERSoNAL STuFf┌"},
        {3, 5, U"BBS Name:"},
        {3, 6, U"Phone #:"},
        {3, 7, U"# of Nodes:"},
        {3, 8, U"Storage:"},
        {3, 9, U"Affils:1."},
        {10, 10, U"2."},
        {3, 11, U"Software:"},
        {3, 12, U"Nets:1."},
        {8, 13, U"2."},
        {3, 14, U"# oF USERS:"},
        {3, 15, U"Software type"},
        {3, 16, U"Supported:"},
        {41, 5, U"ALiAS:"},
        {41, 6, U"ABRiViATiON:"},
        {41, 7, U"Real Name:"},
        {41, 8, U"Phone #:"},
        {41, 9, U"CiTY STaTE:"},
        {40, 10, U"└──── ── ─── -∙∙· ·"},
        {40, 12, U"┌──┘MESSAGE┌"},
        {41, 13, U"Now Leave a BRiEF Message"},
        {41, 14, U"to the ZORKAT SENiOR Staff"},
        {41, 15, U"1."},
        {41, 16, U"2."},
        {41, 17, U"3."},
        {41, 18, U"4."},
        {16, 22, U"Please ZiP this Up using your Abriviation"},
        {15, 23, footerSample},
    };
}

// Help box lines at column 64 begin with their side glyph, so the '|' of row 17 and the ':' of row
// 18 belong to the fading side.
std::vector<PlacedText> mainMenuTexts() {
    return {
        {42, 4, U"·A·R·T· ·P·R·O·D·U·C·T·i·O·N·S· '94·"},
        {21, 12, U"Z  O  R  K  A  T  A  P  P"},
        {64, 14, U"┌────"},
        {64, 15, U"│ Spacebar to Tag"},
        {64, 16, U"│ [Esc] to EXiT"},
        {64, 17, U"| ▲ φ ▼ to choose"},
        {64, 18, U":  Enter to apply"},
        {64, 19, U"∙"},
        {64, 20, U"·"},
    };
}

struct PictureTexts {
    const char* name;
    ScreenImageId id;
    std::vector<PlacedText> texts;
};

// Intro has no entry; it holds only blocks and shades, checked further down.
std::vector<PictureTexts> allTexts() {
    return {{"MainMenu", ScreenImageId::MainMenu, mainMenuTexts()},
            {"ArtistForm", ScreenImageId::ArtistForm, artistFormTexts()},
            {"MusikForm", ScreenImageId::MusikForm, musikFormTexts()},
            {"CourierForm", ScreenImageId::CourierForm, courierFormTexts()},
            {"DistForm", ScreenImageId::DistForm, distFormTexts()}};
}

// Each mismatch is its own failure, so one run reports every misplaced cell.
TEST(ScreenImages, EveryListedTextStandsAtItsPlace) {
    for (const auto& picture : allTexts()) {
        for (const auto& problem : misplacedTexts(screenImageFor(picture.id), picture.texts)) {
            ADD_FAILURE() << picture.name << ", " << problem;
        }
    }
}

// The table check is exact: a label moved by one column is caught.
TEST(ScreenImages, ALabelMovedByOneColumnIsCaught) {
    // With -1 the label covers columns 1–10 and leaves column 11, where ':' stood, blank; with +1
    // it covers 3–12 and leaves column 2 blank.
    for (const int shift : {-1, 1}) {
        ScreenImage moved = screenImageFor(ScreenImageId::ArtistForm);
        const std::u32string label = U"Real Name:";
        // Blanks the label's own columns 2–11 first so no letters of the original placement
        // remain.
        for (std::size_t i = 0; i < label.size(); ++i) moved[cellOffset(2 + static_cast<int>(i), 7)] = ' ';
        for (std::size_t i = 0; i < label.size(); ++i) {
            moved[cellOffset(2 + shift + static_cast<int>(i), 7)] = byteOf(label[i]);
        }
        // Both shifts must give at least one mismatch against the real table; this guards
        // misplacedTexts itself, not the picture.
        EXPECT_FALSE(misplacedTexts(moved, artistFormTexts()).empty()) << "shift " << shift;
    }
}

// ---- input places of the kinds table -----------------------------------------------------------------

// The labels are plain ASCII: each character is its code page 437 byte.
std::u32string widened(std::string_view text) { return {text.begin(), text.end()}; }

// Note lines under the message box: 6 for Artist and Musik, 5 for Courier and 4 for Dist, matching
// the numbered labels in the text tables.
int noteLinesOf(ScreenImageId id) {
    return id == ScreenImageId::CourierForm ? 5 : id == ScreenImageId::DistForm ? 4 : 6;
}

TEST(ScreenImages, EachInputPlaceFollowsItsLabelAfterOneBlank) {
    for (const auto& picture : formPictures) {
        const ScreenImage& image = screenImageFor(picture.id);
        for (const auto& place : zorkat::testing::formInputPlacesOf(picture.id)) {
            SCOPED_TRACE(std::string(picture.name) + " question " + std::to_string(place.number));
            // A place at column c needs a blank at c-1 and its label's last character at c-2; a
            // five-character label with c = 10 starts at 10 - 1 - 5 = 4 and covers columns 4–8.
            EXPECT_EQ(glyphAt(image, place.column - 1, place.row), ' ');
            EXPECT_EQ(glyphAt(image, place.column - 2, place.row), byteOf(static_cast<char32_t>(place.label.back())));
            const int labelStart = place.column - 1 - static_cast<int>(place.label.size());
            EXPECT_TRUE(misplacedTexts(image, {{labelStart, place.row, widened(place.label)}}).empty());
        }
    }
}

TEST(ScreenImages, InputPlacesAndNoteLinesAreBlank) {
    for (const auto& picture : formPictures) {
        const ScreenImage& image = screenImageFor(picture.id);
        for (const auto& place : zorkat::testing::formInputPlacesOf(picture.id)) {
            // freeTo is inclusive: every column from place.column through place.freeTo must be
            // blank.
            for (int column = place.column; column <= place.freeTo; ++column) {
                EXPECT_EQ(glyphAt(image, column, place.row), ' ')
                    << picture.name << " question " << place.number << ", column " << column;
            }
        }
        // Note line n is row 14 + n, with the label "n." at columns 41–42 and blanks from 43 to
        // 80; U'0' + line gives the digit, which holds for 1–9.
        for (int line = 1; line <= noteLinesOf(picture.id); ++line) {
            const int row = 14 + line;
            const std::u32string label{U'0' + static_cast<char32_t>(line), U'.'};
            EXPECT_TRUE(misplacedTexts(image, {{41, row, label}}).empty()) << picture.name << " note label " << line;
            for (int column = 43; column <= 80; ++column) {
                EXPECT_EQ(glyphAt(image, column, row), ' ')
                    << picture.name << " note row " << row << ", column " << column;
            }
        }
        // One note label per note line: none below the last.
        for (int row = 15 + noteLinesOf(picture.id); row <= 21; ++row) {
            // Rows after the last note line, up to 21, are blank from column 41: rows 20–21 for
            // Courier, only row 21 for Artist and Musik, rows 19–21 for Dist.
            for (int column = 41; column <= 80; ++column) {
                EXPECT_EQ(glyphAt(image, column, row), ' ') << picture.name << " row " << row << ", column " << column;
            }
        }
    }
}

// ---- box sides ---------------------------------------------------------------------------------

bool isSide(std::uint8_t glyph) {
    // Accepts every glyph a fading side may use; the main menu help box shows them in the order │
    // │ | : ∙ ·.
    return glyph == byteOf(U'│') || glyph == '|' || glyph == ':' || glyph == byteOf(U'∙') || glyph == byteOf(U'·');
}

struct Side {
    int column, firstRow, lastRow;
    // When false, only the first row must be │ and the last must not be.
    bool solid;  // "│" all the way (the personal box)
};

// Sides are inclusive row ranges per form; any other id gets none.
std::vector<Side> sidesOf(ScreenImageId id) {
    switch (id) {
        case ScreenImageId::ArtistForm:
        case ScreenImageId::MusikForm:
            return {{1, 4, 9, true}, {40, 5, 9, false}, {1, 14, 18, false}, {40, 14, 18, false}};
        case ScreenImageId::CourierForm:
            return {{1, 4, 9, true}, {40, 4, 9, false}, {1, 13, 18, false}, {40, 13, 18, false}};
        case ScreenImageId::DistForm: return {{1, 5, 10, false}, {40, 5, 9, true}, {40, 13, 18, false}};
        default: return {};
    }
}

TEST(ScreenImages, BoxSidesRunDownTheirColumnAndFade) {
    for (const auto& picture : formPictures) {
        const ScreenImage& image = screenImageFor(picture.id);
        for (const auto& side : sidesOf(picture.id)) {
            for (int row = side.firstRow; row <= side.lastRow; ++row) {
                const std::uint8_t glyph = glyphAt(image, side.column, row);
                // A solid side must be │ on every row; a fading one may use any side glyph.
                EXPECT_TRUE(side.solid ? glyph == byteOf(U'│') : isSide(glyph))
                    << picture.name << " column " << side.column << ", row " << row;
            }
            // Each side starts with │, and a fading side must have left │ behind by its last row.
            EXPECT_EQ(glyphAt(image, side.column, side.firstRow), byteOf(U'│')) << picture.name;
            if (!side.solid) {
                EXPECT_NE(glyphAt(image, side.column, side.lastRow), byteOf(U'│')) << picture.name << " fades out";
            }
        }
    }
    // The Artist lower boxes start at row 14, so row 13 is open in columns 1 and 40.
    const auto& artist = screenImageFor(ScreenImageId::ArtistForm);
    EXPECT_EQ(glyphAt(artist, 1, 13), ' ');
    EXPECT_EQ(glyphAt(artist, 40, 13), ' ');
    const auto& dist = screenImageFor(ScreenImageId::DistForm);
    // Dist's left side ends at row 10; rows 11–16 of column 1 stay blank, and the fade begins at
    // row 7.
    for (int row = 11; row <= 16; ++row) EXPECT_EQ(glyphAt(dist, 1, row), ' ') << "DistForm row " << row;
    EXPECT_EQ(glyphAt(dist, 1, 6), byteOf(U'│'));
    EXPECT_NE(glyphAt(dist, 1, 7), byteOf(U'│'));  // fading from row 7
}

TEST(ScreenImages, FormsAreOnBlackWithFramesStartingInCyan) {
    for (const auto& picture : formPictures) {
        const ScreenImage& image = screenImageFor(picture.id);
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                // ASSERT stops at the first non-black cell instead of reporting up to 2000 per
                // form.
                ASSERT_EQ(backgroundAt(image, column, row), 0)
                    << picture.name << " row " << row << ", column " << column;
            }
        }
        // Dist's frame begins a row lower, on its row 4 header.
        const int topRow = picture.id == ScreenImageId::DistForm ? 4 : 3;
        EXPECT_EQ(foregroundAt(image, 1, topRow), 11) << picture.name;  // light cyan where the frame begins
        EXPECT_EQ(foregroundAt(image, 3, topRow), 3) << picture.name;   // then cyan
        EXPECT_EQ(foregroundAt(image, 14, 1), 11) << picture.name;      // first letter of "Z O R K A T"
        EXPECT_EQ(foregroundAt(image, 16, 1), 3) << picture.name;       // second letter
        EXPECT_EQ(foregroundAt(image, 18, 1), 8) << picture.name;       // the rest dark grey
    }
}

// ---- attribute rules ----------------------------------------------------------------------------

TEST(ScreenImages, NoBlinkAndOnlyBlackOrLightGreyBackgrounds) {
    for (const auto& picture : allPictures) {
        const ScreenImage& image = screenImageFor(picture.id);
        // 80 columns by 25 rows by two bytes is 4000.
        EXPECT_EQ(image.size(), 4000u);
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                // Bit 7 of the attribute is the blink bit; it must be clear in every cell.
                EXPECT_EQ(attributeAt(image, column, row) & 0x80, 0)
                    << picture.name << " blinks at row " << row << ", column " << column;
                const int background = backgroundAt(image, column, row);
                EXPECT_TRUE(background == 0 || background == 7)
                    << picture.name << " background " << background << " at row " << row << ", column " << column;
            }
        }
    }
}

TEST(ScreenImages, EachIdHasItsOwnConstantPicture) {
    std::set<const ScreenImage*> seen;
    for (const auto& picture : allPictures) {
        // Distinct ids must give distinct objects and repeated calls the same one; the tests keep
        // the returned reference and rely on this.
        EXPECT_TRUE(seen.insert(&screenImageFor(picture.id)).second);
        EXPECT_EQ(&screenImageFor(picture.id), &screenImageFor(picture.id));
    }
}

// ---- Intro ---------------------------------------------------------------------------------------

bool isBlockGlyph(std::uint8_t glyph) {
    // Full block 219, lower half 220, upper half 223, left and right halves 221 and 222, and
    // shades 176–178, as the code page test maps them.
    return glyph == 219 || glyph == 220 || glyph == 223 || glyph == 221 || glyph == 222 || glyph == 176 ||
           glyph == 177 || glyph == 178;
}

TEST(ScreenImages, IntroIsDrawnOnlyWithBlocksAndShades) {
    const ScreenImage& intro = screenImageFor(ScreenImageId::Intro);
    int drawn = 0, shadedOnGrey = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const std::uint8_t glyph = glyphAt(intro, column, row);
            EXPECT_TRUE(glyph == ' ' || isBlockGlyph(glyph)) << "row " << row << ", column " << column;
            if (glyph == ' ') continue;
            ++drawn;
            const int fore = foregroundAt(intro, column, row);
            // Only the emblem rectangle, rows 4–8 by columns 33–41, may leave the white, light
            // grey and dark grey palette, so it can hold the yellow checked next.
            const bool emblem = row >= 4 && row <= 8 && column >= 33 && column <= 41;
            if (!emblem) {
                EXPECT_TRUE(fore == 15 || fore == 7 || fore == 8)
                    << "colour " << fore << " at row " << row << ", column " << column;
            }
            // Counts shade cells drawn white on a light grey background.
            if (glyph >= 176 && glyph <= 178 && fore == 15 && backgroundAt(intro, column, row) == 7) ++shadedOnGrey;
        }
    }
    // Loose lower bounds: they catch an empty or mostly missing logo without fixing an exact cell
    // count.
    EXPECT_GT(drawn, 600) << "a full-screen logo";
    EXPECT_GT(shadedOnGrey, 20) << "shaded strokes, white on light grey";
}

TEST(ScreenImages, IntroHasAYellowEmblemInRows4To8Columns33To41) {
    const ScreenImage& intro = screenImageFor(ScreenImageId::Intro);
    int yellow = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // Yellow is 14; blank cells are skipped, so their attributes never count.
            if (glyphAt(intro, column, row) == ' ' || foregroundAt(intro, column, row) != 14) continue;
            EXPECT_TRUE(row >= 4 && row <= 8 && column >= 33 && column <= 41)
                << "yellow at row " << row << ", column " << column;
            ++yellow;
        }
    }
    EXPECT_GE(yellow, 10);
}

TEST(ScreenImages, IntroLeavesThePromptRowFree) {
    const ScreenImage& intro = screenImageFor(ScreenImageId::Intro);
    // Columns 1–48 of row 24 must be blank and black.
    for (int column = 1; column <= 48; ++column) {
        EXPECT_EQ(glyphAt(intro, column, 24), ' ') << "column " << column;
        EXPECT_EQ(backgroundAt(intro, column, 24), 0) << "column " << column;
    }
}

// ---- MainMenu ------------------------------------------------------------------------------------

void expectBand(const ScreenImage& menu, int top, bool lettered) {
    // A band is three rows: lower halves 220 in white on black (0x0F), a light grey row with black
    // foreground, then upper halves 223 in dark grey on black (0x08).
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(glyphAt(menu, column, top), 220) << "row " << top << ", column " << column;
        EXPECT_EQ(attributeAt(menu, column, top), 0x0F) << "row " << top << ", column " << column;
        EXPECT_EQ(backgroundAt(menu, column, top + 1), 7) << "row " << top + 1 << ", column " << column;
        EXPECT_EQ(foregroundAt(menu, column, top + 1), 0) << "row " << top + 1 << ", column " << column;
        // Letters may sit every third column from 21 to 45, nine places in all.
        const bool letter = lettered && column >= 21 && column <= 45 && (column - 21) % 3 == 0;
        if (!letter) {
            EXPECT_EQ(glyphAt(menu, column, top + 1), ' ') << "row " << top + 1 << ", column " << column;
        }
        EXPECT_EQ(glyphAt(menu, column, top + 2), 223) << "row " << top + 2 << ", column " << column;
        EXPECT_EQ(attributeAt(menu, column, top + 2), 0x08) << "row " << top + 2 << ", column " << column;
    }
}

TEST(ScreenImages, MainMenuBands) {
    const ScreenImage& menu = screenImageFor(ScreenImageId::MainMenu);
    // Rows 11–13 carry the lettered band, rows 21–23 the plain one.
    expectBand(menu, 11, true);
    expectBand(menu, 21, false);
    const std::u32string letters = U"ZORKATAPP";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // Column 21 + 3i: i = 8 gives 45, the last lettered column expectBand allows.
        EXPECT_EQ(glyphAt(menu, 21 + 3 * static_cast<int>(i), 12), byteOf(letters[i]));
    }
}

TEST(ScreenImages, MainMenuLeavesTheMenuAreaFree) {
    const ScreenImage& menu = screenImageFor(ScreenImageId::MainMenu);
    // Rows 14–20 by columns 7–54 stay blank on black, and rows 10, 24 and 25 stay blank across the
    // whole width.
    for (int row = 14; row <= 20; ++row) {
        for (int column = 7; column <= 54; ++column) {
            EXPECT_EQ(glyphAt(menu, column, row), ' ') << "row " << row << ", column " << column;
            EXPECT_EQ(backgroundAt(menu, column, row), 0) << "row " << row << ", column " << column;
        }
    }
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(glyphAt(menu, column, 10), ' ') << "row 10, column " << column;
        EXPECT_EQ(glyphAt(menu, column, 24), ' ') << "row 24, column " << column;
        EXPECT_EQ(glyphAt(menu, column, 25), ' ') << "row 25, column " << column;
    }
}

TEST(ScreenImages, MainMenuHelpBox) {
    const ScreenImage& menu = screenImageFor(ScreenImageId::MainMenu);
    // Side glyphs for rows 15–20 of column 64, in fade order.
    const std::u32string side = U"││|:∙·";
    for (int row = 15; row <= 20; ++row) {
        EXPECT_EQ(glyphAt(menu, 64, row), byteOf(side[static_cast<std::size_t>(row - 15)])) << "row " << row;
    }
    // The top edge on row 14 runs from column 64 to column 80, where it is dark grey.
    EXPECT_NE(glyphAt(menu, 80, 14), ' ') << "the top edge reaches the right edge";
    EXPECT_TRUE(foregroundAt(menu, 64, 14) == 15 || foregroundAt(menu, 64, 14) == 7);
    EXPECT_EQ(foregroundAt(menu, 80, 14), 8) << "the edge thins out in dark grey";
    // ▲, φ and ▼ sit on columns 66, 68 and 70 with blanks between, as in the row 17 text of
    // mainMenuTexts.
    const std::vector<PlacedText> legends = {
        {66, 15, U"Spacebar to Tag"}, {66, 16, U"[Esc] to EXiT"}, {66, 17, U"▲"}, {68, 17, U"φ"}, {70, 17, U"▼"},
        {72, 17, U"to choose"},       {67, 18, U"Enter to apply"}};
    EXPECT_TRUE(misplacedTexts(menu, legends).empty());
    // The raw bytes 30, 237 and 31 are checked too, apart from fromUnicode.
    EXPECT_EQ(glyphAt(menu, 66, 17), 30);
    EXPECT_EQ(glyphAt(menu, 68, 17), 237);
    EXPECT_EQ(glyphAt(menu, 70, 17), 31);
    // Every legend cell, spaces included, must be dark grey on black.
    for (const auto& legend : legends) {
        for (std::size_t i = 0; i < legend.text.size(); ++i) {
            EXPECT_EQ(attributeAt(menu, legend.column + static_cast<int>(i), legend.row), 0x08)
                << "legend row " << legend.row << " is dark grey on black";
        }
    }
}

TEST(ScreenImages, MainMenuLogoCreditsAndLine) {
    const ScreenImage& menu = screenImageFor(ScreenImageId::MainMenu);
    int drawn = 0, onGrey = 0;
    // The logo fills rows 1–9 of columns 1–39 with block and shade glyphs in white, light grey or
    // dark grey, and at least one cell on light grey.
    for (int row = 1; row <= 9; ++row) {
        for (int column = 1; column <= 39; ++column) {
            const std::uint8_t glyph = glyphAt(menu, column, row);
            EXPECT_TRUE(glyph == ' ' || isBlockGlyph(glyph)) << "logo row " << row << ", column " << column;
            if (glyph == ' ') continue;
            ++drawn;
            const int fore = foregroundAt(menu, column, row);
            EXPECT_TRUE(fore == 15 || fore == 7 || fore == 8) << "logo row " << row << ", column " << column;
            if (backgroundAt(menu, column, row) == 7) ++onGrey;
        }
    }
    EXPECT_GT(drawn, 120);
    EXPECT_GT(onGrey, 0);
    // Columns 42–77 of row 4 hold the 36-character credit text; its 250 (·) dots must be dark
    // grey.
    for (int column = 42; column <= 77; ++column) {
        const int fore = foregroundAt(menu, column, 4);
        EXPECT_TRUE(fore == 15 || fore == 7 || fore == 8) << "row 4, column " << column;
        if (glyphAt(menu, column, 4) == 250) {
            EXPECT_EQ(fore, 8) << "the dots are dark grey";
        }
    }
    // Credit rows 8–9 start exactly at column 50, with column 49 blank, and every drawn cell from
    // 50 to 80 is dark grey on black.
    for (int row = 8; row <= 9; ++row) {
        EXPECT_NE(glyphAt(menu, 50, row), ' ') << "credit line " << row << " starts in column 50";
        EXPECT_EQ(glyphAt(menu, 49, row), ' ');
        for (int column = 50; column <= 80; ++column) {
            if (glyphAt(menu, column, row) != ' ') {
                EXPECT_EQ(attributeAt(menu, column, row), 0x08) << "credit row " << row << ", column " << column;
            }
        }
    }
}

}  // namespace
