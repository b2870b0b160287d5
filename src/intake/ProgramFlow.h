#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "Console.h"
#include "Display.h"
#include "KeySource.h"

namespace zorkat {

// The whole program on an opened console: the title prompt, the selection menu and its forms, and
// the exit steps after Esc. Returns normally only after Esc (exit status 0); a break or a failed
// operation leaves as a ProgramStop. With an archive directory each written file is also kept there.
void runApplication(Console& console, std::optional<std::filesystem::path> archive = std::nullopt);

inline constexpr int statusAfterCrash = 70;  // sysexits' EX_SOFTWARE

// How a run ended, for the entry point to pass on once the console is given back.
struct RunOutcome {
    int status = 0;
    std::string stdoutText;  // the orderly stop's line, if any
    std::string failure;     // for standard error: an exception that was not an orderly stop
};

// The whole program on a console opened on `keys` and `display`, in the colours a terminal starts
// with, to its end: any stop or exception becomes the outcome, and the last frame is presented.
RunOutcome runToOutcome(KeySource& keys, Display& display, std::optional<std::filesystem::path> archive);

}  // namespace zorkat
