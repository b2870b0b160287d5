/*
 * Tests SelectionMenu on a ConsoleRig console: the blinking title prompt, the first drawing of the
 * six kind rows 14 to 19, the highlight moved by arrows with wrap-around, Space tagging with
 * markers at columns 7 and 54, keys that do nothing, Enter with nothing tagged, and a break while
 * waiting. MenuRig queues the Esc that answers the title prompt, shows the prompt and initialises
 * the menu. Each test then queues its own keys, and run() appends the Esc that ends the selection
 * loop. expectHighlightOn reads the title spans from titleStart and titleEnd.
 */
#include <gtest/gtest.h>

#include <string>

#include "IntakeFixtures.h"
#include "ScreenImages.h"
#include "SelectionMenu.h"

namespace zorkat {
namespace {

using testing::ConsoleRig;

// A menu past its title prompt, drawn for the first time.
struct MenuRig : ConsoleRig {
    // The Esc is queued before showTitlePrompt because the prompt waits for a key. The base
    // ConsoleRig is built before the member menu, so console already exists when menu(console)
    // runs.
    MenuRig() : menu(console) {
        keys.type("\x1b");  // Esc at the title prompt only continues
        menu.showTitlePrompt();
        menu.initialiseMenu();
    }
    // Runs the loop on the given keys, ended by Esc.
    void run() {
        // Appended after whatever the test queued, so the loop handles those keys first and only
        // then meets the Esc that stops it.
        keys.type("\x1b");
        menu.runSelectionMenu();
    }
    SelectionMenu menu;
};

// The first and last columns of each title on rows 14 to 19, counting the blank on either side.
// Row 14 runs from 14 to 47, which is 34 cells: a 32-character title plus two blanks.
constexpr int titleStart[] = {14, 15, 15, 9, 14, 10};
constexpr int titleEnd[] = {47, 46, 46, 52, 48, 52};

// Checks every cell of every span, so a highlight that covers only part of a title fails. Cells
// outside the spans are not checked.
void expectHighlightOn(const ConsoleRig& rig, int row) {
    for (int r = 14; r <= 19; ++r) {
        const int first = titleStart[r - 14], last = titleEnd[r - 14];
        for (int column = first; column <= last; ++column) {
            const bool highlighted = r == row;
            ASSERT_EQ(rig.console.attributeAt(column, r) == 0x4B, highlighted) << column << "," << r;
        }
    }
}

TEST(SelectionMenu, TitlePromptBlinksInCyanOnRow24) {
    // Exactly one key is queued, and remaining() of 0 shows that the prompt read exactly that one.
    ConsoleRig rig("q");
    SelectionMenu menu(rig.console);
    menu.showTitlePrompt();
    EXPECT_EQ(rig.textAt(1, 24, 27), ">Smash any key to continue<");
    EXPECT_EQ(rig.console.attributeAt(1, 24), 0x83);
    EXPECT_EQ(rig.keys.remaining(), 0u);
}

// Reads the frame last handed to the display rather than the console, with the character at
// cellOffset and its attribute at the next byte.
TEST(SelectionMenu, FirstDisplay) {
    MenuRig rig;
    rig.keys.type("\x1b");
    rig.menu.runSelectionMenu();  // the first pass draws the highlight, then Esc
    const auto& frame = rig.display.last;
    auto textIn = [&](int column, int row, int length) {
        std::string text;
        for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(frame[cellOffset(column + i, row)]));
        return text;
    };
    EXPECT_EQ(textIn(14, 14, 34), " Apply As: ANSi ARTiST (ANSI.APP) ");
    // Both ends of the row 14 span carry 0x4B, the same value expectHighlightOn looks for.
    EXPECT_EQ(frame[cellOffset(14, 14) + 1], 0x4B);
    EXPECT_EQ(frame[cellOffset(47, 14) + 1], 0x4B);
    EXPECT_EQ(textIn(9, 17, 44), " Apply As: MUZiK COMPOZER (.MOD)(MUSIK.APP) ");
    EXPECT_EQ(frame[cellOffset(9, 17) + 1], 0x0F);
    EXPECT_EQ(textIn(10, 19, 43), " Apply to Be: DiSTRiBUTiON SiTE (DIST.APP) ");
    EXPECT_EQ(frame[cellOffset(10, 19) + 1], 0x08);
    EXPECT_EQ(frame[cellOffset(15, 18) + 1], 0x07);
    EXPECT_EQ(textIn(15, 20, 32), std::string(32, ' '));
    // Columns 7 and 54 are blank on every row, so no tag markers are drawn before a Space is
    // pressed.
    for (int row = 14; row <= 20; ++row) {
        EXPECT_EQ(frame[cellOffset(7, row)], ' ');
        EXPECT_EQ(frame[cellOffset(54, row)], ' ');
    }
    EXPECT_EQ(rig.display.lastCursor, (Cursor{48, 14}));  // just right of the highlighted text
    // Outside the menu area the picture is untouched.
    const ScreenImage& picture = screenImageFor(ScreenImageId::MainMenu);
    // Skips the box of rows 14 to 20 and columns 7 to 54. Every other cell of the frame must equal
    // the MainMenu picture.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (row >= 14 && row <= 20 && column >= 7 && column <= 54) continue;
            ASSERT_EQ(frame[cellOffset(column, row)], picture[cellOffset(column, row)]) << column << "," << row;
        }
    }
}

// Each kind's title, from the kinds table, centred on its row in its colour (row 14 is under the
// highlight, so it shows its own colour once the highlight has moved away).
TEST(SelectionMenu, EveryKindsTitleStandsOnItsRowInItsColour) {
    struct Row {
        int row;
        const char* title;
        std::uint8_t attribute;
    };
    const Row rows[] = {
        {14, "Apply As: ANSi ARTiST (ANSI.APP)", 0x08},  {15, "Apply As: VGA ARTiST (VGA.APP)", 0x07},
        {16, "Apply As: RiP ARTiST (RIP.APP)", 0x0F},    {17, "Apply As: MUZiK COMPOZER (.MOD)(MUSIK.APP)", 0x0F},
        {18, "Apply to Be: A COURiER (COUR.APP)", 0x07}, {19, "Apply to Be: DiSTRiBUTiON SiTE (DIST.APP)", 0x08},
    };
    MenuRig rig;
    // Up from row 14 wraps to row 19. Row 14 then shows its own colour, and row 19 is left out of
    // the attribute checks because it holds the highlight.
    rig.keys.extended(scan::up);  // the highlight on row 19
    rig.run();
    for (const Row& r : rows) {
        // The length counts both blanks: row 15 spans columns 15 to 46, which is 32 cells for a
        // 30-character title.
        const int first = titleStart[r.row - 14], length = titleEnd[r.row - 14] - first + 1;
        EXPECT_EQ(rig.textAt(first, r.row, length), " " + std::string(r.title) + " ");
        if (r.row != 19) {
            EXPECT_EQ(rig.console.attributeAt(first, r.row), r.attribute) << r.title;
            EXPECT_EQ(rig.console.attributeAt(first + length - 1, r.row), r.attribute) << r.title;
        }
    }
}

TEST(SelectionMenu, ArrowsWrapBetweenRows14And19) {
    MenuRig rig;
    rig.keys.extended(scan::up);
    rig.run();
    expectHighlightOn(rig, 19);

    MenuRig down;
    // Five Downs move 14 to 19 without wrapping; the sixth Down in the next rig goes past 19 and
    // wraps back to 14.
    for (int i = 0; i < 5; ++i) down.keys.extended(scan::down);
    down.run();
    expectHighlightOn(down, 19);
    MenuRig wrap;
    for (int i = 0; i < 6; ++i) wrap.keys.extended(scan::down);
    wrap.run();
    expectHighlightOn(wrap, 14);
}

TEST(SelectionMenu, SpaceTagsShowsMarkersAndMovesDown) {
    MenuRig rig;
    // Two Downs reach row 16; the Space tags it and moves to 17. Two more reach 19, and that Space
    // tags it and wraps the highlight to 14.
    rig.keys.extended(scan::down).extended(scan::down).type(" ");  // tag row 16
    rig.keys.extended(scan::down).extended(scan::down).type(" ");  // row 19 tags and wraps to 14
    rig.run();
    EXPECT_EQ(rig.console.characterAt(7, 16), 16);
    EXPECT_EQ(rig.console.characterAt(54, 16), 17);
    EXPECT_EQ(rig.console.attributeAt(7, 16), 0x0F);
    EXPECT_EQ(rig.console.attributeAt(54, 16), 0x0F);
    EXPECT_EQ(rig.console.characterAt(7, 19), 16);
    EXPECT_EQ(rig.console.characterAt(54, 19), 17);
    expectHighlightOn(rig, 14);
    // Row 17 was only passed over by the highlight, so it carries no markers.
    EXPECT_EQ(rig.console.characterAt(7, 17), ' ');
    EXPECT_EQ(rig.console.characterAt(54, 17), ' ');
}

// The web page finds the menu by MenuState.h's constants (web/make-constants.cpp): everything the
// menu draws, markers included, lies in their box, the markers on its edges, and the highlighted
// title is in their highlight, on the title column.
TEST(SelectionMenu, TheMenuStaysInTheBoxThePageReads) {
    MenuRig rig;
    // Each of the six Spaces tags its row and moves down, the last one wrapping to row 14. The
    // Down then puts the highlight on row 15.
    rig.keys.type("      ").extended(scan::down);  // all six tagged, the highlight on row 15
    rig.run();
    const ScreenImage& picture = screenImageFor(ScreenImageId::MainMenu);
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const bool inBox =
                row >= firstKindRow && row <= blankMenuRow && column >= menuFirstColumn && column <= menuLastColumn;
            if (inBox) continue;
            ASSERT_EQ(rig.console.characterAt(column, row), picture[cellOffset(column, row)]) << column << "," << row;
            ASSERT_EQ(rig.console.attributeAt(column, row), picture[cellOffset(column, row) + 1])
                << column << "," << row;
        }
    }
    for (int row = firstKindRow; row <= lastKindRow; ++row) {
        EXPECT_EQ(rig.console.characterAt(menuFirstColumn, row), 16) << row;
        EXPECT_EQ(rig.console.characterAt(menuLastColumn, row), 17) << row;
        // Only the highlighted row, firstKindRow + 1, has the highlight attribute at
        // menuTitleCentre.
        EXPECT_EQ(rig.console.attributeAt(menuTitleCentre, row) == makeAttribute(menuHighlightText, menuHighlightBack),
                  row == firstKindRow + 1)
            << row;
    }
}

TEST(SelectionMenu, SpaceOnATaggedRowUntagsIt) {
    MenuRig rig;
    // The first Space tags 14 and moves to 15. Up returns to 14, where the second Space removes
    // the tag and moves down again.
    rig.keys.type(" ").extended(scan::up).type(" ");
    rig.run();
    EXPECT_EQ(rig.console.characterAt(7, 14), ' ');
    EXPECT_EQ(rig.console.characterAt(54, 14), ' ');
    expectHighlightOn(rig, 15);
}

TEST(SelectionMenu, OtherKeysChangeNothing) {
    // A reference run with just a Down. The second rig adds keys that must leave every cell the
    // same as in this run.
    MenuRig rig;
    rig.keys.extended(scan::down);
    rig.keys.type("\x1b");
    rig.menu.runSelectionMenu();
    const ScreenImage before = rig.console.cells();
    MenuRig other;
    other.keys.extended(scan::down);
    other.keys.extended(scan::left).extended(scan::right).extended(scan::home).extended(scan::f1);
    // \x03 is typed as an ordinary key, not a break, so it is ignored like the other keys.
    other.keys.type("aYn\t\x03").press(8).extended(scan::pageDown);
    other.run();
    EXPECT_EQ(other.console.cells(), before);
    expectHighlightOn(other, 15);
}

TEST(SelectionMenu, EnterWithNothingTaggedRedrawsTheMenuOnTheSameRow) {
    MenuRig rig;
    // With no row tagged, Enter redraws the menu with the highlight still on row 16, and every
    // queued key is read.
    rig.keys.extended(scan::down).extended(scan::down).type("\r");
    rig.run();
    expectHighlightOn(rig, 16);
    EXPECT_EQ(rig.keys.remaining(), 0u);
}

TEST(SelectionMenu, BreakWhileWaitingEndsWith255AndCaretC) {
    MenuRig rig;
    // The break comes at the first wait for a key. stopOf catches the resulting stop so its status
    // can be checked.
    rig.keys.breakAfter(0);
    const auto stop = testing::stopOf([&] { rig.menu.runSelectionMenu(); });
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status, 255);
    // "^C" appears at column 48, the cursor spot just right of the highlighted row 14 title.
    EXPECT_EQ(rig.textAt(48, 14, 2), "^C");
    EXPECT_EQ(rig.console.attributeAt(14, 14), 0x4B);  // the highlight is still there
}

}  // namespace
}  // namespace zorkat
