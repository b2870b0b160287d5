#include "PlatformConsole.h"
#include "WindowsConsole.h"

namespace zorkat {

std::unique_ptr<PlatformConsole> openPlatformConsole() {
    return std::make_unique<PlatformConsoleOf<windows::WindowsConsole>>();
}

}  // namespace zorkat
