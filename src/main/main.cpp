// The entry point: opens the console on the terminal, runs the program, and alone ends the
// process, after the terminal is given back.
#include <exception>
#include <iostream>

#include "CommandLine.h"
#include "Confinement.h"
#include "PlatformConsole.h"
#include "ProgramFlow.h"

int main(int argc, char** argv) {
    // Settled before the terminal is touched: a bad command line leaves it as it was.
    const auto settled = zorkat::settleCommandLine(argc, argv, std::cout, std::cerr, zorkat::confinementSupportLine);
    if (const int* status = std::get_if<int>(&settled)) return *status;
    const zorkat::RunOptions& options = std::get<zorkat::RunOptions>(settled);

    zorkat::RunOutcome outcome;
    try {
        const auto edge = zorkat::openPlatformConsole(options);
        // Set up: the terminal is taken, its character set known, the locale read. From here on
        // the program writes only its files, so it gives up everything else.
        if (options.confine) zorkat::confineAfterSetUp({options.archiveDirectory});
        outcome = zorkat::runToOutcome(edge->keys(), edge->display(), options.archiveDirectory);
        // Written only once the terminal is given back, so that it stays readable on the normal screen.
        edge->finish(outcome.status, outcome.stdoutText);
        outcome.stdoutText.clear();
    } catch (const std::exception& e) {
        outcome.status = zorkat::statusAfterCrash;
        outcome.failure = e.what();
    }
    std::cout << outcome.stdoutText << std::flush;
    if (!outcome.failure.empty()) std::cerr << "zorkat-app: " << outcome.failure << '\n';
    zorkat::keepOwnConsoleWindowUntilRead(outcome.status);
    return outcome.status;
}
