#include "SelectionMenu.h"

#include <string>

#include "ApplicationFile.h"
#include "KindsTable.h"
#include "ScreenImages.h"

namespace zorkat {

namespace {

struct MenuRowText {
    const char* title;
    std::int16_t colour;
};

// Rows 14 to 19 in kind order, then the blank row 20.
constexpr std::array<MenuRowText, lastMenuRow - firstMenuRow + 1> menuRowTexts{{
    {"Apply As: ANSi ARTiST (ANSI.APP)", colour::darkGrey},
    {"Apply As: VGA ARTiST (VGA.APP)", colour::lightGrey},
    {"Apply As: RiP ARTiST (RIP.APP)", colour::white},
    {"Apply As: MUZiK COMPOZER (.MOD)(MUSIK.APP)", colour::white},
    {"Apply to Be: A COURiER (COUR.APP)", colour::lightGrey},
    {"Apply to Be: DiSTRiBUTiON SiTE (DIST.APP)", colour::darkGrey},
    {"                              ", colour::darkGrey},
}};

constexpr std::uint8_t enterKey = 13, spaceKey = 32, escKey = 27;
constexpr std::uint8_t highlightBack = colour::red, highlightText = colour::lightCyan;

std::uint8_t byteOf(int value) { return static_cast<std::uint8_t>(value); }

}  // namespace

void SelectionMenu::showTitlePrompt() {
    console_.clearScreen();
    console_.showScreenImage(screenImageFor(ScreenImageId::Intro));
    console_.moveCursor(1, 24);
    console_.setTextColour(131);  // blinking cyan
    console_.writeText(">Smash any key to continue<");
    console_.readKey();
}

void SelectionMenu::initialiseMenu() {
    console_.showScreenImage(screenImageFor(ScreenImageId::MainMenu));
    state_.cursorRow = firstMenuRow;
    state_.lastKey = ' ';  // so an Esc at the title prompt does not end the program
    for (AnswerSheet& sheet : sheets_) sheet.empty();
    console_.setBackColour(colour::black);
    for (int row = firstMenuRow; row <= lastMenuRow; ++row) {
        const MenuRowText& text = menuRowTexts[static_cast<std::size_t>(row - firstMenuRow)];
        state_.row(row).title = ByteString(text.title);
        state_.row(row).colour = text.colour;
    }
    state_.widestTitle = static_cast<std::int16_t>(state_.row(firstMenuRow).title.size());
    for (int row = firstMenuRow; row <= lastMenuRow; ++row) {
        MenuRow& menuRow = state_.row(row);
        menuRow.tagged = 0;
        menuRow.leftMarker = blankMarker;
        menuRow.rightMarker = blankMarker;
        if (static_cast<int>(menuRow.title.size()) > state_.widestTitle) {
            state_.widestTitle = static_cast<std::int16_t>(menuRow.title.size());
        }
        drawMenuRow(row);
    }
}

void SelectionMenu::runSelectionMenu() {
    while (state_.lastKey != escKey) {
        drawMenuRowHighlighted(state_.cursorRow);
        state_.lastKey = console_.readKey();
        dispatch();
    }
}

void SelectionMenu::dispatch() {
    switch (state_.lastKey) {
        case enterKey: runTaggedKinds(); break;
        case spaceKey:
            toggleMenuTag(state_.cursorRow);
            drawMenuRowHighlighted(state_.cursorRow);
            moveMenuCursorDown();
            break;
        case 0:
            // The loop test then sees this second code, not the 0.
            state_.lastKey = console_.readKey();
            if (state_.lastKey == scan::down) moveMenuCursorDown();
            if (state_.lastKey == scan::up) moveMenuCursorUp();
            break;
        default:  // Esc ends the loop at its test; every other key changes nothing
            break;
    }
}

void SelectionMenu::writeTitle(const MenuRow& row, int screenRow) {
    console_.moveCursor(byteOf(30 - static_cast<int>(row.title.size()) / 2), byteOf(screenRow));
    console_.writeText(ByteString(" ") + row.title + ByteString(" "));
}

void SelectionMenu::drawMenuRow(int row) {
    const MenuRow& menuRow = state_.row(row);
    console_.setBackColour(colour::black);
    console_.setTextColour(byteOf(menuRow.colour));
    writeTitle(menuRow, row);
}

void SelectionMenu::drawMenuMarkers(int row) {
    const MenuRow& menuRow = state_.row(row);
    console_.setBackColour(colour::black);
    console_.setTextColour(byteOf(menuRow.colour));
    console_.moveCursor(byteOf(28 - state_.widestTitle / 2), byteOf(row));
    console_.writeText(menuRow.leftMarker);
    console_.moveCursor(byteOf(state_.widestTitle / 2 + 33), byteOf(row));
    console_.writeText(menuRow.rightMarker);
}

void SelectionMenu::drawMenuRowHighlighted(int row) {
    drawMenuMarkers(row);
    console_.setBackColour(highlightBack);
    const MenuRow& menuRow = state_.row(row);
    console_.moveCursor(byteOf(30 - static_cast<int>(menuRow.title.size()) / 2), byteOf(row));
    console_.setTextColour(highlightText);
    console_.writeText(ByteString(" ") + menuRow.title + ByteString(" "));
    console_.setBackColour(colour::black);
}

void SelectionMenu::drawMenu() {
    for (int row = firstMenuRow; row <= lastMenuRow; ++row) {
        drawMenuRow(row);
        drawMenuMarkers(row);
    }
}

void SelectionMenu::toggleMenuTag(int row) {
    MenuRow& menuRow = state_.row(row);
    const bool tag = menuRow.leftMarker == blankMarker;
    menuRow.leftMarker = tag ? leftTagMarker : blankMarker;
    menuRow.rightMarker = tag ? rightTagMarker : blankMarker;
    menuRow.tagged = tag ? 1 : 0;
}

void SelectionMenu::moveMenuCursorDown() {
    drawMenuRow(state_.cursorRow);
    state_.cursorRow =
        static_cast<std::int16_t>(state_.cursorRow + 1 < lastMenuRow ? state_.cursorRow + 1 : firstMenuRow);
}

void SelectionMenu::moveMenuCursorUp() {
    drawMenuRow(state_.cursorRow);
    state_.cursorRow =
        static_cast<std::int16_t>(state_.cursorRow - 1 > firstMenuRow - 1 ? state_.cursorRow - 1 : lastKindRow);
}

void SelectionMenu::runTaggedKinds() {
    for (ApplicationKind kind : allKinds) {
        MenuRow& row = state_.row(firstMenuRow + static_cast<int>(indexOf(kind)));
        // A tagged row under the cursor takes part like every other: the markers decide.
        if (row.tagged == 1) row.tagged = 0;
        if (row.leftMarker != leftTagMarker) continue;
        const KindSpec& spec = kindSpecFor(kind);
        runFormCycle(console_, formCycle_, spec, sheets_[indexOf(kind)]);
        writeApplicationFile(spec, sheets_[indexOf(kind)]);
        row.tagged = 0;
        row.leftMarker = blankMarker;
        row.rightMarker = blankMarker;
        drawMenu();
    }
    console_.showScreenImage(screenImageFor(ScreenImageId::MainMenu));
    drawMenu();
}

}  // namespace zorkat
