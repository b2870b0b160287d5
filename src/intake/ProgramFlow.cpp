#include "ProgramFlow.h"

#include "SelectionMenu.h"

namespace zorkat {

void runApplication(Console& console, std::optional<std::filesystem::path> archive) {
    SelectionMenu menu(console, std::move(archive));
    menu.showTitlePrompt();
    menu.initialiseMenu();
    menu.runSelectionMenu();
    // After Esc: a blank screen on black; the text colour stays what the last highlight left.
    console.setBackColour(colour::black);
    console.clearScreen();
}

}  // namespace zorkat
