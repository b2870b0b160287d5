#include <unistd.h>

#include <optional>

#include "PlatformConsole.h"
#include "TerminalSession.h"

namespace zorkat {

namespace {

// Nothing for `auto`: the session asks the terminal, then the locale.
std::optional<terminal::Charset> charsetFor(CharsetChoice choice) {
    switch (choice) {
        case CharsetChoice::utf8: return terminal::Charset::utf8;
        case CharsetChoice::cp437: return terminal::Charset::cp437;
        case CharsetChoice::automatic: break;
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<PlatformConsole> openPlatformConsole(const RunOptions& options) {
    auto console = std::make_unique<PlatformConsoleOf<terminal::TerminalSession>>(STDIN_FILENO, STDOUT_FILENO,
                                                                                  charsetFor(options.charset));
    if (options.idleTimeout) console->edge().setIdleTimeout(*options.idleTimeout);
    return console;
}

// A terminal keeps what was written after the program ends.
void keepOwnConsoleWindowUntilRead(int) {}

}  // namespace zorkat
