#pragma once
// The Windows console's modes while the program owns it, and every way back. take() saves the
// input and output modes and the output code page and sets the program's; restore() puts them
// back with the give-back bytes. Besides the orderly end, the console is restored on a close,
// log-off or shut-down event, on an unhandled structured exception and on std::terminate.
// Ctrl-Break, Ctrl-C from outside, and the close event raise the break request and wake the key
// wait. At most one exists at a time.
#include <string_view>

#include "BreakRequest.h"

namespace zorkat::windows {

class ConsoleGuard {
public:
    // `input` and `output` are the standard handles; either may be a pipe or file, in which case
    // its modes are left alone.
    ConsoleGuard(void* input, void* output, std::string_view takeOver, std::string_view giveBack,
                 BreakRequest& breakRequest);
    ~ConsoleGuard();
    ConsoleGuard(const ConsoleGuard&) = delete;
    ConsoleGuard& operator=(const ConsoleGuard&) = delete;

    [[nodiscard]] bool inputIsConsole() const;
    [[nodiscard]] bool outputIsConsole() const;
    // Signalled when a control event raised the break request.
    [[nodiscard]] void* wakeEvent() const;

    // Gives the console back; safe to call more than once and from any thread.
    void restore();
};

}  // namespace zorkat::windows
