// The entry point: opens the console on the terminal, runs the program, and alone ends the
// process, after the terminal is given back.
#include <cstdio>
#include <exception>
#include <iostream>

#include "CommandLine.h"
#include "Console.h"
#include "PlatformConsole.h"
#include "ProgramFlow.h"
#include "ProgramStop.h"

namespace {

constexpr zorkat::TextAttribute lightGreyOnBlack = 0x07;  // a terminal cannot tell its cell colours
constexpr int statusAfterCrash = 70;                      // sysexits' EX_SOFTWARE

// Runs the program on an open session and says how it ended.
struct Outcome {
    int status = 0;
    std::string stdoutText;
    std::string failure;  // for standard error: an exception that was not an orderly stop
};

Outcome runOn(zorkat::KeySource& keys, zorkat::Display& display, const zorkat::RunOptions& options) {
    zorkat::Console console(keys, display, lightGreyOnBlack);
    Outcome outcome;
    try {
        zorkat::runApplication(console, options.archiveDirectory);
    } catch (const zorkat::ProgramStop& stop) {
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

}  // namespace

int main(int argc, char** argv) {
    // Settled before the terminal is touched: a bad command line leaves it as it was.
    const auto settled = zorkat::settleCommandLine(argc, argv, std::cout, std::cerr);
    if (const int* status = std::get_if<int>(&settled)) return *status;
    const zorkat::RunOptions& options = std::get<zorkat::RunOptions>(settled);

    Outcome outcome;
    try {
        const auto edge = zorkat::openPlatformConsole(options);
        outcome = runOn(edge->keys(), edge->display(), options);
        // Written only once the terminal is given back, so that it stays readable on the normal screen.
        edge->finish(outcome.status, outcome.stdoutText);
        outcome.stdoutText.clear();
    } catch (const std::exception& e) {
        outcome.status = statusAfterCrash;
        outcome.failure = e.what();
    }
    std::cout << outcome.stdoutText << std::flush;
    if (!outcome.failure.empty()) std::cerr << "zorkat-app: " << outcome.failure << '\n';
    zorkat::afterLastWords(outcome.status);
    return outcome.status;
}
