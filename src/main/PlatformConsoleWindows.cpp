#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "PlatformConsole.h"
#include "WindowsConsole.h"

namespace zorkat {

std::unique_ptr<PlatformConsole> openPlatformConsole() {
    // What goes to standard output afterwards already ends its lines with CR LF: no translation.
    _setmode(_fileno(stdout), _O_BINARY);
    return std::make_unique<PlatformConsoleOf<windows::WindowsConsole>>();
}

}  // namespace zorkat
