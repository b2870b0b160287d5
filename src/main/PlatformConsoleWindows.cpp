#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "PlatformConsole.h"
#include "WindowsConsole.h"

namespace zorkat {

// The Windows console always takes UTF-8 and has no idle timer: --charset and --idle-timeout are
// for terminals and doors, and are accepted and ignored here.
std::unique_ptr<PlatformConsole> openPlatformConsole(const RunOptions&) {
    // What goes to standard output afterwards already ends its lines with CR LF: no translation.
    _setmode(_fileno(stdout), _O_BINARY);
    return std::make_unique<PlatformConsoleOf<windows::WindowsConsole>>();
}

}  // namespace zorkat
