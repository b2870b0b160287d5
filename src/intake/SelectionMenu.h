#pragma once
// The title prompt and the selection menu: the program's one main loop. It owns the menu state,
// the six answer sheets and the form cycle for the whole run.
#include <array>

#include "AnswerSheet.h"
#include "ApplicationKind.h"
#include "Console.h"
#include "FormCycle.h"
#include "MenuState.h"

namespace zorkat {

class SelectionMenu {
public:
    explicit SelectionMenu(Console& console) : console_(console) {}

    void showTitlePrompt();
    void initialiseMenu();
    void runSelectionMenu();  // returns after Esc

private:
    void dispatch();
    void drawMenuRow(int row);
    void drawMenuMarkers(int row);
    void drawMenuRowHighlighted(int row);
    void drawMenu();
    void writeTitle(int row);
    void toggleMenuTag(int row);
    void moveMenuCursorDown();
    void moveMenuCursorUp();
    void runTaggedKinds();

    Console& console_;
    MenuState state_;
    std::array<AnswerSheet, kindCount> sheets_{};
    FormCycle formCycle_;
};

}  // namespace zorkat
