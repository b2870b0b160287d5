#pragma once
// The title prompt and the selection menu: the program's one main loop. It owns the menu state,
// the six answer sheets and the form cycle for the whole run.
#include <array>
#include <filesystem>
#include <optional>
#include <utility>

#include "AnswerSheet.h"
#include "ApplicationKind.h"
#include "Console.h"
#include "FormCycle.h"
#include "MenuState.h"

namespace zorkat {

class SelectionMenu {
public:
    // With an archive directory every written file is also kept there (ApplicationArchive.h).
    explicit SelectionMenu(Console& console, std::optional<std::filesystem::path> archive = std::nullopt)
        : console_(console), archive_(std::move(archive)) {}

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
    void keepApplication(const KindSpec& spec, const AnswerSheet& sheet);

    Console& console_;
    MenuState state_;
    std::array<AnswerSheet, kindCount> sheets_{};
    FormCycle formCycle_;
    std::optional<std::filesystem::path> archive_;
};

}  // namespace zorkat
