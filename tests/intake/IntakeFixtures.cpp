/*
 * Implements the intake test helpers: running the whole program until it stops, and building key
 * scripts for full form passes and for tagging kinds on the menu.
 */
#include "IntakeFixtures.h"

#include <filesystem>

#include "ProgramFlow.h"

namespace zorkat::testing {

int Session::run() {
    const auto stop = stopOf([this] { runApplication(rig.console); });
    // An empty stop answers 0; otherwise the stop's printed line is kept and its status returned.
    if (!stop) return 0;
    stopLine = stop->stdoutText;
    return stop->status;
}

bool fileExists(const std::string& name) { return std::filesystem::exists(std::filesystem::symlink_status(name)); }

std::string fullPassAnswers(const std::string& tag) {
    std::string keys;
    for (int i = 1; i <= 20; ++i) keys += tag + std::to_string(i) + "\r";
    return keys;
}

void tagKinds(ScriptedKeys& keys, std::initializer_list<ApplicationKind> kinds) {
    int cursor = 0;  // menu position 0 to 5, starting on row 14
    for (ApplicationKind kind : kinds) {
        const int target = static_cast<int>(indexOf(kind));
        while (cursor != target) {
            keys.extended(scan::down);
            // Six rows wrap around, so tagging Ansi twice needs five downs after the first tag.
            cursor = (cursor + 1) % 6;
        }
        keys.type(" ");  // tags and moves one row down
        cursor = (cursor + 1) % 6;
    }
}

}  // namespace zorkat::testing
