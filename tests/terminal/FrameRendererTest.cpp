// The renderer's output, looked at through a real terminal emulator: whatever came before, the
// terminal ends up showing the frame, and it gets there with little output.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "FrameRenderer.h"
#include "ScreenComparison.h"
#include "TextAttribute.h"
#include "VirtualTerminal.h"

namespace zorkat::terminal {
namespace {

using testing::BlinkPhase;
using testing::ScreenExpectation;
using testing::VirtualTerminal;

ScreenImage filled(std::uint8_t glyph, TextAttribute attribute) {
    ScreenImage image{};
    for (std::size_t at = 0; at < image.size(); at += 2) {
        image[at] = glyph;
        image[at + 1] = attribute;
    }
    return image;
}

void put(ScreenImage& image, int column, int row, std::uint8_t glyph, TextAttribute attribute) {
    image[cellOffset(column, row)] = glyph;
    image[cellOffset(column, row) + 1] = attribute;
}

ScreenImage randomFrame(std::mt19937& random, int distinctGlyphs) {
    ScreenImage image{};
    std::uniform_int_distribution<int> glyph(0, distinctGlyphs - 1), attribute(0, 255);
    for (std::size_t at = 0; at < image.size(); at += 2) {
        image[at] = static_cast<std::uint8_t>(glyph(random) * (256 / distinctGlyphs));
        image[at + 1] = static_cast<std::uint8_t>(attribute(random));
    }
    return image;
}

// Renders into an emulator of the given size.
struct Rig {
    explicit Rig(TerminalSize size = {}, ColourDepth colours = ColourDepth::sgr16)
        : terminal(size.columns, size.rows), renderer({Charset::utf8, colours}, size), depth(colours) {}

    std::string show(const ScreenImage& frame, Cursor cursor = {}, bool blinkShown = true) {
        std::string out = renderer.render(frame, cursor, blinkShown);
        terminal.feed(out);
        return out;
    }
    [[nodiscard]] std::vector<std::string> differences(const ScreenImage& frame,
                                                       BlinkPhase blink = BlinkPhase::shown) const {
        return testing::screenDifferences(terminal, frame, ScreenExpectation{renderer.origin(), depth, blink});
    }

    VirtualTerminal terminal;
    FrameRenderer renderer;
    ColourDepth depth;
};

TEST(FrameRenderer, EverySequenceOfFramesEndsExactlyOnTheLast) {
    for (ColourDepth depth : {ColourDepth::sgr16, ColourDepth::trueColour}) {
        Rig rig({80, 25}, depth);
        std::mt19937 random(437);
        // Few distinct glyphs make many cells stay alike from one frame to the next.
        for (int frame = 0; frame < 12; ++frame) {
            ScreenImage image = randomFrame(random, frame % 2 == 0 ? 4 : 256);
            const Cursor cursor{1 + frame * 6, 1 + frame * 2};
            rig.show(image, cursor);
            EXPECT_EQ(rig.differences(image), std::vector<std::string>{}) << "frame " << frame;
            EXPECT_EQ(rig.terminal.cursor(), (Place{cursor.column, cursor.row}));
            EXPECT_TRUE(rig.terminal.cursorVisible());
        }
    }
}

// Small edits, the kind a typed key makes, each checked through the emulator after its render:
// single cells anywhere, many of them in the last column or the last row, a blink phase that
// changes now and then, in an 80 x 25 terminal and centred in a larger one. The renderer's
// shortcuts (rows left out as unchanged, cells reprinted instead of a cursor move, the cursor's
// unknown place after the last column) must never leave a cell behind.
TEST(FrameRenderer, RandomSmallEditsShowExactlyAfterEveryRender) {
    struct Setting {
        TerminalSize size;
        ColourDepth depth;
    };
    for (const Setting setting : {Setting{{80, 25}, ColourDepth::sgr16}, Setting{{83, 27}, ColourDepth::trueColour}}) {
        SCOPED_TRACE(setting.size.columns);
        Rig rig(setting.size, setting.depth);
        std::mt19937 random(80);
        ScreenImage image = randomFrame(random, 4);
        rig.show(image);
        std::uniform_int_distribution<int> anyColumn(1, screenColumns), anyRow(1, screenRows), edits(1, 3),
            byte(0, 255), where(0, 2);
        bool blinkShown = true;
        for (int step = 0; step < 600; ++step) {
            for (int edit = edits(random); edit > 0; --edit) {
                const int place = where(random);
                const int column = place == 0 ? screenColumns : anyColumn(random);
                const int row = place == 1 ? screenRows : anyRow(random);
                const std::size_t at = cellOffset(column, row);
                // The glyph, the colours or both; few glyphs, so edits often keep the old one.
                if (byte(random) % 3 != 1) image[at] = static_cast<std::uint8_t>("  a#\xdb\xb0"[byte(random) % 6]);
                if (byte(random) % 3 != 0) image[at + 1] = static_cast<std::uint8_t>(byte(random));
            }
            if (step % 17 == 0) blinkShown = !blinkShown;
            const Cursor cursor{anyColumn(random), anyRow(random)};
            rig.show(image, cursor, blinkShown);
            ASSERT_EQ(rig.differences(image, blinkShown ? BlinkPhase::shown : BlinkPhase::hidden),
                      std::vector<std::string>{})
                << "after step " << step;
            const Place origin = rig.renderer.origin();
            ASSERT_EQ(rig.terminal.cursor(), (Place{origin.column + cursor.column - 1, origin.row + cursor.row - 1}));
        }
    }
}

TEST(FrameRenderer, EveryCodePageByteShowsItsGlyph) {
    Rig rig;
    ScreenImage image = filled(' ', 0x07);
    for (int byte = 0; byte < 256; ++byte)
        put(image, 1 + byte % 64, 1 + byte / 64, static_cast<std::uint8_t>(byte), 0x1E);
    rig.show(image);
    EXPECT_EQ(rig.differences(image), std::vector<std::string>{});
    EXPECT_EQ(rig.terminal.cellAt(2, 1).glyph, U'☺');
    EXPECT_EQ(rig.terminal.cellAt(17, 1).glyph, U'►');
    EXPECT_EQ(rig.terminal.cellAt(64, 2).glyph, U'⌂');
    EXPECT_EQ(rig.terminal.cellAt(1 + 0xB0 % 64, 1 + 0xB0 / 64).glyph, U'░');
}

TEST(FrameRenderer, PaintingTheBottomRightCellNeverScrolls) {
    Rig rig({80, 25});
    ScreenImage image = filled('.', 0x07);
    put(image, 1, 1, 'T', 0x07);
    put(image, 80, 25, 'Z', 0x4F);
    rig.show(image, Cursor{78, 25});
    EXPECT_EQ(rig.differences(image), std::vector<std::string>{});
    EXPECT_EQ(rig.terminal.cursor(), (Place{78, 25}));  // the wrap the last column left pending
    // Cells changed after the bottom right one still land in place.
    put(image, 80, 25, 'Y', 0x4F);
    put(image, 1, 25, 'A', 0x07);
    rig.show(image, Cursor{1, 1});
    EXPECT_EQ(rig.differences(image), std::vector<std::string>{});
    EXPECT_EQ(rig.terminal.cellAt(1, 1).glyph, U'T');
}

TEST(FrameRenderer, AnUnchangedFrameSendsNothing) {
    Rig rig;
    const ScreenImage image = filled('x', 0x1F);
    rig.show(image, Cursor{5, 5});
    EXPECT_EQ(rig.show(image, Cursor{5, 5}), "");
}

TEST(FrameRenderer, OneChangedCellSendsOnlyThatCell) {
    Rig rig;
    ScreenImage image = filled(' ', 0x07);
    rig.show(image, Cursor{1, 1});
    put(image, 10, 5, 'X', 0x07);
    EXPECT_EQ(rig.show(image, Cursor{1, 1}), "\x1b[5;10H\x1b[37mX\x1b[H");
}

TEST(FrameRenderer, EchoOfATypedKeyIsJustItsGlyph) {
    Rig rig;
    ScreenImage image = filled(' ', 0x0B);
    rig.show(image, Cursor{9, 5});
    put(image, 9, 5, 'Z', 0x0B);
    EXPECT_EQ(rig.show(image, Cursor{10, 5}), "\x1b[96mZ");
    put(image, 10, 5, 'e', 0x0B);
    EXPECT_EQ(rig.show(image, Cursor{11, 5}), "e");
    // Changes over several rows hide the cursor while they are drawn.
    put(image, 1, 1, 'a', 0x0B);
    put(image, 1, 2, 'b', 0x0B);
    EXPECT_EQ(rig.show(image, Cursor{11, 5}), "\x1b[?25l\x1b[Ha\r\nb\x1b[5;11H\x1b[?25h");
    EXPECT_TRUE(rig.differences(image).empty());
}

TEST(FrameRenderer, ColoursChangeOnlyWhereAndAsMuchAsNeeded) {
    Rig rig;
    ScreenImage image = filled(' ', 0x07);
    rig.show(image);
    // A row in one attribute takes one colour change; then only the foreground changes.
    for (int column = 1; column <= 80; ++column) put(image, column, 3, 'a', column <= 40 ? 0x1E : 0x1C);
    const std::string out = rig.show(image);
    EXPECT_EQ(out, "\x1b[3H\x1b[93;44m" + std::string(40, 'a') + "\x1b[91m" + std::string(40, 'a') + "\x1b[H");
}

TEST(FrameRenderer, BlanksIgnoreTheForegroundColour) {
    Rig rig;
    ScreenImage image = filled(' ', 0x07);
    rig.show(image);
    // Clearing in another text colour changes nothing that can be seen.
    EXPECT_EQ(rig.show(filled(' ', 0x0E)), "");
}

TEST(FrameRenderer, PcColourNumbersBecomeTheMatchingSgrColours) {
    struct ColourCase {
        std::uint8_t pc;
        const char* sgr16Foreground;
        const char* trueColourForeground;
    };
    const ColourCase table[] = {
        {colour::blue, "34", "38;2;0;0;170"},      {colour::cyan, "36", "38;2;0;170;170"},
        {colour::red, "31", "38;2;170;0;0"},       {colour::brown, "33", "38;2;170;85;0"},
        {colour::darkGrey, "90", "38;2;85;85;85"}, {colour::lightBlue, "94", "38;2;85;85;255"},
        {colour::yellow, "93", "38;2;255;255;85"}, {colour::white, "97", "38;2;255;255;255"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(foregroundParameter(c.pc, ColourDepth::sgr16), c.sgr16Foreground);
        EXPECT_EQ(foregroundParameter(c.pc, ColourDepth::trueColour), c.trueColourForeground);
    }
    EXPECT_EQ(backgroundParameter(colour::brown, ColourDepth::sgr16), "43");
    EXPECT_EQ(backgroundParameter(colour::blue, ColourDepth::trueColour), "48;2;0;0;170");
}

TEST(FrameRenderer, BlinkingCellsShowAndHideTheirGlyphOnly) {
    Rig rig;
    ScreenImage image = filled(' ', 0x07);
    const std::string prompt = ">Smash any key to continue<";
    for (std::size_t i = 0; i < prompt.size(); ++i) {
        put(image, 27 + static_cast<int>(i), 24, static_cast<std::uint8_t>(prompt[i]), 0x8E);
    }
    put(image, 1, 1, '#', 0x07);
    rig.show(image, {}, false);
    EXPECT_EQ(rig.differences(image, BlinkPhase::hidden), std::vector<std::string>{});
    EXPECT_EQ(rig.terminal.rowText(24), U"");
    const std::string shown = rig.show(image, {}, true);
    EXPECT_EQ(rig.differences(image, BlinkPhase::shown), std::vector<std::string>{});
    EXPECT_EQ(shown.find('#'), std::string::npos);       // steady cells are left alone
    EXPECT_EQ(shown.find("\x1b[5"), std::string::npos);  // no terminal blink, which may show as bold
}

TEST(FrameRenderer, CentredInALargerTerminal) {
    Rig rig({100, 31});
    const ScreenImage image = filled('#', 0x2A);
    rig.show(image, Cursor{1, 1});
    EXPECT_EQ(rig.renderer.origin(), (Place{11, 4}));
    EXPECT_EQ(rig.differences(image), std::vector<std::string>{});
    EXPECT_EQ(rig.terminal.cellAt(10, 4).glyph, U' ');
    EXPECT_EQ(rig.terminal.cellAt(91, 28).glyph, U' ');
    EXPECT_EQ(rig.terminal.rowText(3), U"");
    EXPECT_EQ(rig.terminal.cursor(), (Place{11, 4}));
}

TEST(FrameRenderer, SmallTerminalShowsANoticeUntilLargeEnoughAgain) {
    Rig rig({60, 20});
    ScreenImage image = filled('#', 0x1F);
    rig.show(image);
    EXPECT_EQ(testing::toUtf8(rig.terminal.rowText(10)), "         Please make this window at least 80 x 25.");
    EXPECT_EQ(testing::toUtf8(rig.terminal.rowText(11)), "                     It is 60 x 20 now.");
    EXPECT_FALSE(rig.terminal.cursorVisible());
    put(image, 3, 3, 'Q', 0x1F);
    EXPECT_EQ(rig.show(image), "");  // frames while small change nothing

    rig.terminal.resize(80, 25);
    rig.renderer.resize({80, 25});
    rig.show(image, Cursor{3, 3});
    EXPECT_EQ(rig.differences(image), std::vector<std::string>{});
    EXPECT_TRUE(rig.terminal.cursorVisible());
}

// A window of 20 to 24 rows shows the rows the fit rule chooses, scrolling as the cursor moves to
// another block; 80 x 24 with a blank row 25 shows rows 1 to 24 and never scrolls.
TEST(FrameRenderer, AWindowLowerThan25RowsShowsAViewThatFollowsTheCursor) {
    ScreenImage image = filled(' ', 0x07);
    for (int row = 1; row <= 24; ++row) {
        if (row == 11 || row == 21) continue;  // three blocks: 1-10, 12-20, 22-24
        for (int column = 1; column <= 80; column += 3)
            put(image, column, row, static_cast<std::uint8_t>('A' + row), 0x1E);
    }
    const Cursor cursors[] = {{9, 5}, {44, 20}, {5, 23}, {9, 5}};
    for (const TerminalSize size :
         {TerminalSize{80, 24}, TerminalSize{80, 23}, TerminalSize{100, 21}, TerminalSize{80, 20}}) {
        Rig rig(size);
        for (const Cursor cursor : cursors) {
            SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows) + ", cursor row " +
                         std::to_string(cursor.row));
            rig.show(image, cursor);
            const std::optional<ShownRows> expected = rowsToShow(image, cursor, size);
            ASSERT_TRUE(expected);
            EXPECT_EQ(rig.renderer.shownRows(), *expected);
            if (size.rows == 24) {
                EXPECT_EQ(expected->first, 1) << "nothing scrolls";
            }
            EXPECT_EQ(rig.renderer.origin(), (Place{(size.columns - 80) / 2 + 1, 2 - expected->first}));
            EXPECT_EQ(rig.differences(image), std::vector<std::string>{});
            EXPECT_EQ(rig.terminal.cursor(),
                      (Place{rig.renderer.origin().column + cursor.column - 1, cursor.row - expected->first + 1}));
            EXPECT_TRUE(rig.terminal.cursorVisible());
        }
    }
    // A change while scrolled shows at its place in the view.
    Rig rig({80, 20});
    rig.show(image, Cursor{5, 23});
    put(image, 7, 22, '!', 0x4F);
    EXPECT_LT(rig.show(image, Cursor{8, 22}).size(), 40U);
    EXPECT_EQ(rig.differences(image), std::vector<std::string>{});
}

// After a resize or a forgotten screen nothing is known of where the terminal's cursor is: the first
// move is absolute, never relative to a place the terminal may have changed.
TEST(FrameRenderer, FirstMoveAfterAResizeOrAForgottenScreenIsAbsolute) {
    for (const bool resize : {true, false}) {
        SCOPED_TRACE(resize ? "resize" : "forgetScreen");
        FrameRenderer renderer(RenderStyle{}, {80, 25});
        const ScreenImage image = filled(' ', 0x07);
        renderer.render(image, Cursor{2, 1}, true);  // a carriage return would now reach column 1
        if (resize) {
            renderer.resize({80, 25});
        } else {
            renderer.forgetScreen();
        }
        const std::string out = renderer.render(image, Cursor{2, 1}, true);
        const std::string clear = "\x1b[2J";
        ASSERT_NE(out.find(clear), std::string::npos);
        EXPECT_TRUE(out.substr(out.find(clear) + clear.size()).starts_with("\x1b[H")) << out.substr(0, 24);
    }
}

TEST(FrameRenderer, NoticeFitsEvenATinyTerminal) {
    Rig rig({20, 1});
    rig.show(filled(' ', 0x07));
    EXPECT_EQ(testing::toUtf8(rig.terminal.rowText(1)), "Please make this win");
}

TEST(GlyphEncoding, CodePageOutputKeepsBytesButNeverControlCodes) {
    for (int byte = 0; byte < 256; ++byte) {
        std::string out;
        appendGlyph(out, static_cast<std::uint8_t>(byte), Charset::cp437);
        ASSERT_EQ(out.size(), 1u) << byte;
        const auto sent = static_cast<std::uint8_t>(out[0]);
        EXPECT_TRUE(sent >= 32 && sent != 127) << byte;
        if ((byte >= 32 && byte < 127) || byte >= 128) {
            EXPECT_EQ(sent, byte);
        }
    }
}

TEST(CursorMotion, ShortestMoveFromWhereTheCursorIs) {
    struct MoveCase {
        std::optional<Place> from;
        Place to;
        const char* bytes;
    };
    const MoveCase table[] = {
        {std::nullopt, {1, 1}, "\x1b[H"},      {std::nullopt, {1, 7}, "\x1b[7H"},
        {std::nullopt, {12, 7}, "\x1b[7;12H"}, {Place{5, 5}, {5, 5}, ""},
        {Place{5, 5}, {1, 5}, "\r"},           {Place{5, 5}, {6, 5}, "\x1b[C"},
        {Place{20, 5}, {18, 5}, "\x1b[2D"},    {Place{5, 5}, {5, 2}, "\x1b[3A"},
        {Place{50, 5}, {1, 6}, "\r\n"},        {Place{50, 5}, {70, 20}, "\x1b[20;70H"},
    };
    for (const auto& c : table) EXPECT_EQ(cursorMotion(c.from, c.to), c.bytes) << c.to.column << "," << c.to.row;
}

}  // namespace
}  // namespace zorkat::terminal
