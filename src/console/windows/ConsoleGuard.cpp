#include "ConsoleGuard.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace zorkat::windows {

namespace {

// Everything the control handler (a thread of its own) and the crash paths touch, prepared
// before they are installed.
HANDLE inputHandle = INVALID_HANDLE_VALUE;
HANDLE outputHandle = INVALID_HANDLE_VALUE;
bool inputConsole = false;
bool outputConsole = false;
DWORD originalInputMode = 0;
DWORD originalOutputMode = 0;
UINT originalOutputCodePage = 0;
std::array<char, 64> giveBackBytes{};
DWORD giveBackLength = 0;
HANDLE wake = nullptr;      // set by the control handler
HANDLE restored = nullptr;  // set once the console is given back: a close event waits for it
std::atomic<BreakRequest*> breakTarget{nullptr};
std::atomic<bool> taken{false};
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
std::terminate_handler previousTerminate = nullptr;

// Windows ends the process this long after a close event at the latest; the orderly end gets
// most of it.
constexpr DWORD closeGrace = 4000;

void restoreNow() noexcept {
    if (!taken.exchange(false)) return;
    if (outputHandle != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(outputHandle, giveBackBytes.data(), giveBackLength, &written, nullptr);
    }
    if (outputConsole) {
        SetConsoleMode(outputHandle, originalOutputMode);
        SetConsoleOutputCP(originalOutputCodePage);
    }
    if (inputConsole) SetConsoleMode(inputHandle, originalInputMode);
    if (restored != nullptr) SetEvent(restored);
}

BOOL WINAPI onControlEvent(DWORD event) {
    if (BreakRequest* target = breakTarget.load()) target->raise();
    if (wake != nullptr) SetEvent(wake);
    switch (event) {
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The process ends when this returns: let the program finish its orderly end first.
            if (restored != nullptr) WaitForSingleObject(restored, closeGrace);
            restoreNow();
            return TRUE;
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

}  // namespace

ConsoleGuard::ConsoleGuard(void* input, void* output, std::string_view takeOver, std::string_view giveBack,
                           BreakRequest& breakRequest) {
    if (giveBack.size() > giveBackBytes.size()) throw std::logic_error("give-back sequence too long");
    inputHandle = input;
    outputHandle = output;
    inputConsole = isConsole(inputHandle, originalInputMode);
    outputConsole = isConsole(outputHandle, originalOutputMode);
    giveBack.copy(giveBackBytes.data(), giveBack.size());
    giveBackLength = static_cast<DWORD>(giveBack.size());
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    restored = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (wake == nullptr || restored == nullptr) throw std::runtime_error("cannot create the console's events");

    if (outputConsole) {
        originalOutputCodePage = GetConsoleOutputCP();
        // Escape sequences interpreted, no automatic CR after LF, and no wrap at the last column, so
        // writing the bottom right cell never scrolls.
        DWORD mode = (originalOutputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                      DISABLE_NEWLINE_AUTO_RETURN) &
                     ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT);
        if (SetConsoleMode(outputHandle, mode) == 0) {
            throw std::runtime_error(
                "this console does not take virtual-terminal sequences (Windows 10 or later is needed)");
        }
        SetConsoleOutputCP(CP_UTF8);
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

    DWORD written = 0;
    WriteFile(outputHandle, takeOver.data(), static_cast<DWORD>(takeOver.size()), &written, nullptr);
}

ConsoleGuard::~ConsoleGuard() {
    restore();
    std::set_terminate(previousTerminate);
    SetUnhandledExceptionFilter(previousFilter);
    SetConsoleCtrlHandler(onControlEvent, FALSE);
    breakTarget = nullptr;
    // The events stay: a control event may still be on its way through the handler.
}

bool ConsoleGuard::inputIsConsole() const { return inputConsole; }
bool ConsoleGuard::outputIsConsole() const { return outputConsole; }
void* ConsoleGuard::wakeEvent() const { return wake; }
void ConsoleGuard::restore() { restoreNow(); }

}  // namespace zorkat::windows
