#include "ConsoleGuard.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "ColourSequences.h"
#include "EdgeCore.h"

namespace zorkat::windows {

namespace {

// Everything the control handler (a thread of its own) and the crash paths touch, prepared
// before they are installed.
HANDLE inputHandle = INVALID_HANDLE_VALUE;
HANDLE outputHandle = INVALID_HANDLE_VALUE;
bool inputConsole = false;
bool outputConsole = false;
DWORD originalInputMode = 0;
HANDLE originalBuffer = INVALID_HANDLE_VALUE;  // the buffer that was active, opened for itself
HANDLE ownBuffer = INVALID_HANDLE_VALUE;
std::array<COLORREF, 16> originalPalette{};
bool havePalette = false;
std::array<char, 64> giveBackBytes{};
std::atomic<DWORD> giveBackLength{0};  // 0 once the orderly end has sent the give-back
HANDLE wake = nullptr;                 // set by the control handler
HANDLE endDone = nullptr;              // set once the orderly end is done: a close event waits for it
std::atomic<BreakRequest*> breakTarget{nullptr};
std::atomic<int> endingStatus{-1};
std::atomic<bool> taken{false};
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
std::terminate_handler previousTerminate = nullptr;

// Windows ends the process this long after a close event at the latest; the orderly end gets
// most of it.
constexpr DWORD closeGrace = 4000;
// The status of a close event whose orderly end did not come in time: a hang-up's, as a break's.
constexpr int hangUpStatus = 255;

// The PC's cursor: an underline two scan lines high of a 16-line cell, in percent of the cell.
constexpr DWORD pcCursorSize = 13;

HANDLE openActiveBuffer() {
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// Sets the extended information of `buffer` and keeps its window where it was: Windows takes the
// window rectangle back one cell smaller than it gives it out, wine as given, so the window is set
// again on its own.
void setBufferInfo(HANDLE buffer, CONSOLE_SCREEN_BUFFER_INFOEX& info) {
    const SMALL_RECT window = info.srWindow;
    SetConsoleScreenBufferInfoEx(buffer, &info);
    SetConsoleWindowInfo(buffer, TRUE, &window);
}

void putPaletteBack() noexcept {
    if (!havePalette || originalBuffer == INVALID_HANDLE_VALUE) return;
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (GetConsoleScreenBufferInfoEx(originalBuffer, &info) == 0) return;
    // A console with one palette for all its buffers took the VGA colours for the original one too.
    if (std::equal(originalPalette.begin(), originalPalette.end(), std::begin(info.ColorTable))) return;
    std::copy(originalPalette.begin(), originalPalette.end(), std::begin(info.ColorTable));
    setBufferInfo(originalBuffer, info);
}

DWORD WINAPI writeGiveBack(void*) {
    DWORD written = 0;
    WriteFile(outputHandle, giveBackBytes.data(), giveBackLength.load(), &written, nullptr);
    return 0;
}

void restoreNow() noexcept {
    if (!taken.exchange(false)) return;
    if (ownBuffer != INVALID_HANDLE_VALUE) {
        SetConsoleActiveScreenBuffer(originalBuffer);
        putPaletteBack();
    } else if (outputHandle != INVALID_HANDLE_VALUE && giveBackLength.load() > 0) {
        // From a thread of its own, waited for as long as a terminal is: a reader that stops
        // reading (or the program's own writer hanging in front of it) cannot hold this end.
        if (HANDLE writer = CreateThread(nullptr, 0, writeGiveBack, nullptr, 0, nullptr)) {
            WaitForSingleObject(writer, static_cast<DWORD>(terminal::EdgeCore::outputPatience.count()));
            CloseHandle(writer);
        }
    }
    if (inputConsole) SetConsoleMode(inputHandle, originalInputMode);
}

// The process ends here with `status`, the console given back; nothing else runs on.
[[noreturn]] void endNow(int status) noexcept {
    restoreNow();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
}

BOOL WINAPI onControlEvent(DWORD event) {
    // The program already knows its exit status: a late event does not change it.
    if (const int status = endingStatus.load(); status >= 0) endNow(status);
    if (BreakRequest* target = breakTarget.load()) target->raise();
    if (wake != nullptr) SetEvent(wake);
    switch (event) {
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: {
            // Windows ends the process when this returns, with a status of its own: the orderly
            // end comes first, and its status is the process's.
            if (endDone != nullptr) WaitForSingleObject(endDone, closeGrace);
            const int status = endingStatus.load();
            endNow(status >= 0 ? status : hangUpStatus);
        }
        default: return TRUE;  // Ctrl-C and Ctrl-Break: the break request stops the program
    }
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
    restoreNow();
    return previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void onTerminate() {
    restoreNow();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

bool isConsole(HANDLE handle, DWORD& mode) {
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The program's screen buffer: the window's size, the VGA palette, light grey on black, the PC's
// cursor. Throws when the console cannot make one.
HANDLE makeOwnBuffer() {
    HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a console screen buffer");
    fitBufferToWindow(buffer);
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (GetConsoleScreenBufferInfoEx(buffer, &info) != 0) {
        for (std::size_t i = 0; i < terminal::vgaPalette.size(); ++i) {
            const terminal::Rgb& c = terminal::vgaPalette[i];
            info.ColorTable[i] = RGB(c.red, c.green, c.blue);
        }
        info.wAttributes = 0x07;
        setBufferInfo(buffer, info);
    }
    const CONSOLE_CURSOR_INFO cursor{pcCursorSize, FALSE};  // shown where the PC cursor is, once painted
    SetConsoleCursorInfo(buffer, &cursor);
    return buffer;
}

}  // namespace

WindowCells fitBufferToWindow(void* buffer) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(buffer, &info) == 0) return {};
    const SHORT columns = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
    const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    if (info.dwSize.X != columns || info.dwSize.Y != rows) {
        const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
        SetConsoleWindowInfo(buffer, TRUE, &window);
        SetConsoleScreenBufferSize(buffer, COORD{columns, rows});
    }
    return {columns, rows};
}

ConsoleGuard::ConsoleGuard(void* input, void* output, std::string_view giveBack, BreakRequest& breakRequest) {
    if (giveBack.size() > giveBackBytes.size()) throw std::logic_error("give-back sequence too long");
    inputHandle = input;
    outputHandle = output;
    DWORD outputMode = 0;
    inputConsole = isConsole(inputHandle, originalInputMode);
    outputConsole = isConsole(outputHandle, outputMode);
    giveBack.copy(giveBackBytes.data(), giveBack.size());
    giveBackLength = static_cast<DWORD>(giveBack.size());
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    endDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (wake == nullptr || endDone == nullptr) throw std::runtime_error("cannot create the console's events");

    if (outputConsole) {
        // The standard output handle may follow whichever buffer is active (under wine it does),
        // so the buffer to return to is opened by its name while it is still the active one.
        originalBuffer = openActiveBuffer();
        if (originalBuffer == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open the console's screen buffer");
        CONSOLE_SCREEN_BUFFER_INFOEX info{};
        info.cbSize = sizeof info;
        if (GetConsoleScreenBufferInfoEx(originalBuffer, &info) != 0) {
            std::copy(std::begin(info.ColorTable), std::end(info.ColorTable), originalPalette.begin());
            havePalette = true;
        }
        ownBuffer = makeOwnBuffer();
    }
    if (inputConsole) {
        // Keys as records with their scan codes; Ctrl-C an ordinary key (no processed input); no
        // line editing or echo; window size changes reported. Quick edit stays as the user set it.
        const DWORD mode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | (originalInputMode & ENABLE_QUICK_EDIT_MODE);
        SetConsoleMode(inputHandle, mode);
    }
    taken = true;
    breakTarget = &breakRequest;
    SetConsoleCtrlHandler(onControlEvent, TRUE);
    previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
    previousTerminate = std::set_terminate(onTerminate);

    if (ownBuffer != INVALID_HANDLE_VALUE) SetConsoleActiveScreenBuffer(ownBuffer);
}

ConsoleGuard::~ConsoleGuard() {
    restore();
    std::set_terminate(previousTerminate);
    SetUnhandledExceptionFilter(previousFilter);
    SetConsoleCtrlHandler(onControlEvent, FALSE);
    breakTarget = nullptr;
    // The buffers and events stay: a control event may still be on its way through the handler.
}

bool ConsoleGuard::inputIsConsole() const { return inputConsole; }
bool ConsoleGuard::outputIsConsole() const { return outputConsole; }
void* ConsoleGuard::screenBuffer() const { return ownBuffer == INVALID_HANDLE_VALUE ? nullptr : ownBuffer; }
void* ConsoleGuard::wakeEvent() const { return wake; }
void ConsoleGuard::ending(int exitStatus) { endingStatus = exitStatus; }

void ConsoleGuard::restore(bool giveBackSent) {
    if (giveBackSent) giveBackLength = 0;
    restoreNow();
}

void ConsoleGuard::ended() { SetEvent(endDone); }

}  // namespace zorkat::windows
