/*
 * Opens the POSIX console: a terminal session on standard input and output, with the command
 * line's charset choice mapped onto its rule and any idle timeout set afterwards; a terminal keeps
 * its text after exit, so nothing waits.
 */
#include <unistd.h>

#include "PlatformConsole.h"
#include "TerminalSession.h"

namespace zorkat {

namespace {

terminal::TerminalSession::CharsetRule charsetRuleFor(CharsetChoice choice) {
    using Rule = terminal::TerminalSession::CharsetRule;
    switch (choice) {
        case CharsetChoice::utf8: return Rule::utf8;
        case CharsetChoice::cp437: return Rule::cp437;
        case CharsetChoice::locale: return Rule::locale;
        case CharsetChoice::automatic: break;
    }
    // Reached for automatic and for any value outside the enumeration: the terminal is asked.
    return Rule::askTerminal;
}

}  // namespace

std::unique_ptr<PlatformConsole> openPlatformConsole(const RunOptions& options) {
    auto console = std::make_unique<PlatformConsoleOf<terminal::TerminalSession>>(STDIN_FILENO, STDOUT_FILENO,
                                                                                  charsetRuleFor(options.charset));
    if (options.idleTimeout) console->edge().setIdleTimeout(*options.idleTimeout);
    return console;
}

// A terminal keeps what was written after the program ends.
void keepOwnConsoleWindowUntilRead(int) {}

}  // namespace zorkat
