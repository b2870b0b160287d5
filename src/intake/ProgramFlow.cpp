#include "ProgramFlow.h"

#include <exception>

#include "ProgramStop.h"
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

RunOutcome runToOutcome(KeySource& keys, Display& display, std::optional<std::filesystem::path> archive) {
    constexpr TextAttribute lightGreyOnBlack = 0x07;  // a terminal cannot tell its cell colours
    Console console(keys, display, lightGreyOnBlack);
    RunOutcome outcome;
    try {
        runApplication(console, std::move(archive));
    } catch (const ProgramStop& stop) {
        outcome.status = stop.exitStatus();
        outcome.stdoutText = stop.stdoutText();
    } catch (const std::exception& e) {
        outcome.status = statusAfterCrash;
        outcome.failure = e.what();
    } catch (...) {
        outcome.status = statusAfterCrash;
        outcome.failure = "unknown exception";
    }
    console.present();  // the final frame: the terminal shows it if it is more than blank
    return outcome;
}

}  // namespace zorkat
