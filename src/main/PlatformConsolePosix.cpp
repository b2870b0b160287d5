#include <unistd.h>

#include "PlatformConsole.h"
#include "TerminalSession.h"

namespace zorkat {

std::unique_ptr<PlatformConsole> openPlatformConsole() {
    return std::make_unique<PlatformConsoleOf<terminal::TerminalSession>>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace zorkat
