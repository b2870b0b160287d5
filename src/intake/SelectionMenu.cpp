#include "SelectionMenu.h"

#include <algorithm>
#include <string_view>

#include "ApplicationArchive.h"
#include "ApplicationFile.h"
#include "KindsTable.h"
#include "ScreenImages.h"

namespace zorkat {

namespace {

constexpr std::uint8_t enterKey = 13, spaceKey = 32, escKey = 27;
constexpr std::uint8_t blankMarker = ' ';
constexpr std::uint8_t leftTagMarker = 16;   // right-pointing triangle
constexpr std::uint8_t rightTagMarker = 17;  // left-pointing triangle

// The row of no kind: blanks wide enough to wipe its part of the picture, in dark grey.
constexpr std::string_view blankRowTitle = "                              ";

std::uint8_t byteOf(int value) { return static_cast<std::uint8_t>(value); }

int kindRow(ApplicationKind kind) { return firstKindRow + static_cast<int>(indexOf(kind)); }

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
    state_.cursorRow = firstKindRow;
    state_.lastKey = ' ';  // so an Esc at the title prompt does not end the program
    for (AnswerSheet& sheet : sheets_) sheet.empty();
    console_.setBackColour(colour::black);
    for (const KindSpec& kind : kindsTable()) {
        state_.row(kindRow(kind.kind)) = MenuRow{menuTitle(kind), kind.menuColour, false};
    }
    state_.row(blankMenuRow) = MenuRow{ByteString(blankRowTitle), colour::darkGrey, false};
    for (int row = firstKindRow; row <= blankMenuRow; ++row) {
        state_.widestTitle = std::max(state_.widestTitle, static_cast<int>(state_.row(row).title.size()));
        // No markers yet: untagged they are blanks, and so is the picture where they stand.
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

// A blank, the title and a blank, centred on menuTitleCentre.
void SelectionMenu::writeTitle(int row) {
    const ByteString& title = state_.row(row).title;
    console_.moveCursor(byteOf(menuTitleCentre - static_cast<int>(title.size()) / 2), byteOf(row));
    console_.writeText(ByteString(" ") + title + ByteString(" "));
}

void SelectionMenu::drawMenuRow(int row) {
    console_.setBackColour(colour::black);
    console_.setTextColour(state_.row(row).colour);
    writeTitle(row);
}

void SelectionMenu::drawMenuMarkers(int row) {
    const MenuRow& menuRow = state_.row(row);
    console_.setBackColour(colour::black);
    console_.setTextColour(menuRow.colour);
    console_.moveCursor(byteOf(28 - state_.widestTitle / 2), byteOf(row));
    console_.writeText(menuRow.tagged ? leftTagMarker : blankMarker);
    console_.moveCursor(byteOf(state_.widestTitle / 2 + 33), byteOf(row));
    console_.writeText(menuRow.tagged ? rightTagMarker : blankMarker);
}

// Leaves the text colour light cyan, which the first form of an Enter echoes its answers in.
void SelectionMenu::drawMenuRowHighlighted(int row) {
    drawMenuMarkers(row);
    console_.setBackColour(menuHighlightBack);
    console_.setTextColour(menuHighlightText);
    writeTitle(row);
    console_.setBackColour(colour::black);
}

// Ends in the blank row's dark grey, which every later form of an Enter echoes its answers in.
void SelectionMenu::drawMenu() {
    for (int row = firstKindRow; row <= blankMenuRow; ++row) {
        drawMenuRow(row);
        drawMenuMarkers(row);
    }
}

void SelectionMenu::toggleMenuTag(int row) { state_.row(row).tagged = !state_.row(row).tagged; }

void SelectionMenu::moveMenuCursorDown() {
    drawMenuRow(state_.cursorRow);
    state_.cursorRow = state_.cursorRow < lastKindRow ? state_.cursorRow + 1 : firstKindRow;
}

void SelectionMenu::moveMenuCursorUp() {
    drawMenuRow(state_.cursorRow);
    state_.cursorRow = state_.cursorRow > firstKindRow ? state_.cursorRow - 1 : lastKindRow;
}

// Every tagged kind runs in menu order, the one under the cursor too, whatever order they were
// tagged in. The cursor stays on its row.
void SelectionMenu::runTaggedKinds() {
    for (const KindSpec& kind : kindsTable()) {
        MenuRow& row = state_.row(kindRow(kind.kind));
        if (!row.tagged) continue;
        AnswerSheet& sheet = sheets_[indexOf(kind.kind)];
        runFormCycle(console_, formCycle_, kind, sheet);
        keepApplication(kind, sheet);
        row.tagged = false;
        drawMenu();
    }
    console_.showScreenImage(screenImageFor(ScreenImageId::MainMenu));
    drawMenu();
}

// The file in the current directory first: a failed copy never costs it.
void SelectionMenu::keepApplication(const KindSpec& spec, const AnswerSheet& sheet) {
    writeApplicationFile(spec, sheet);
    if (archive_) archiveApplicationFile(*archive_, spec, sheet);
}

}  // namespace zorkat
