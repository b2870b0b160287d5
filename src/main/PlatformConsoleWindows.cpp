#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cstdio>

#include "PlatformConsole.h"
#include "WindowsConsole.h"

namespace zorkat {

namespace {

// A console takes Unicode cells and gives Unicode keys, whatever the choice. It counts where
// standard input or output is a pipe or a file (a door under Windows BBS software): UTF-8 unless
// code page 437 is asked for, as Windows has no locale that would say.
terminal::Charset streamCharsetFor(CharsetChoice choice) {
    return choice == CharsetChoice::cp437 ? terminal::Charset::cp437 : terminal::Charset::utf8;
}

}  // namespace

std::unique_ptr<PlatformConsole> openPlatformConsole(const RunOptions& options) {
    // What goes to standard output afterwards already ends its lines with CR LF: no translation.
    _setmode(_fileno(stdout), _O_BINARY);
    auto console = std::make_unique<PlatformConsoleOf<windows::WindowsConsole>>(streamCharsetFor(options.charset));
    if (options.idleTimeout) console->edge().setIdleTimeout(*options.idleTimeout);
    return console;
}

// Started by a double-click, the program has a console window of its own, which Windows closes the
// moment the program ends: a runtime error's line would vanish unread. There, after a failure, the
// window stays until a key is pressed. A window shared with a shell (or no console) closes nothing.
void keepOwnConsoleWindowUntilRead(int exitStatus) {
    if (exitStatus == 0 || exitStatus == 255) return;  // finished, or broken off on purpose
    std::array<DWORD, 2> processes{};
    if (GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) != 1) return;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) == 0) return;
    std::fputs("\r\nPress any key to close this window.", stdout);
    std::fflush(stdout);
    FlushConsoleInputBuffer(input);
    for (;;) {
        INPUT_RECORD record{};
        DWORD count = 0;
        if (ReadConsoleInputW(input, &record, 1, &count) == 0) return;
        if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
}

}  // namespace zorkat
