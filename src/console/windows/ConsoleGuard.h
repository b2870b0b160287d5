#pragma once
// The Windows console while the program owns it, and every way back. When standard output is a
// console, take-over makes a screen buffer of the program's own the active one (the console's
// alternate screen), sized to the window, with the VGA palette; give-back makes the original
// buffer active again and puts its palette back if the console shares one between buffers. When
// standard output is a pipe or a file, its owner sends the take-over and give-back bytes; the
// guard writes the give-back itself only where the program ends otherwise. The input mode is
// saved and set either way. Besides the orderly end, the console is restored on a close, log-off
// or shut-down event, on an unhandled structured exception and on std::terminate. Ctrl-Break,
// Ctrl-C from outside, and the close event raise the break request and wake the key wait; a close
// event then waits for the orderly end and ends the process with its status. At most one exists
// at a time.
#include <string_view>

#include "BreakRequest.h"

namespace zorkat::windows {

class ConsoleGuard {
public:
    // `input` and `output` are the standard handles; either may be a pipe or file, in which case
    // its modes are left alone. `giveBack` is what a pipe or file gets when the program ends
    // without its orderly end.
    ConsoleGuard(void* input, void* output, std::string_view giveBack, BreakRequest& breakRequest);
    ~ConsoleGuard();
    ConsoleGuard(const ConsoleGuard&) = delete;
    ConsoleGuard& operator=(const ConsoleGuard&) = delete;

    [[nodiscard]] bool inputIsConsole() const;
    [[nodiscard]] bool outputIsConsole() const;
    // The program's own screen buffer while the output is a console, otherwise null.
    [[nodiscard]] void* screenBuffer() const;
    // Signalled when a control event raised the break request.
    [[nodiscard]] void* wakeEvent() const;

    // The program ends with `exitStatus`: from now on a control event ends the process at once
    // with that status rather than another.
    void ending(int exitStatus);
    // Gives the console back; safe to call more than once and from any thread. `giveBackSent`:
    // a pipe or file has had its give-back bytes already.
    void restore(bool giveBackSent = false);
    // The orderly end is done (the last words written): a close event waiting for it ends the
    // process now, with the status given to ending().
    void ended();
};

// Makes `buffer` exactly as large as its window, so that it has no scroll bars and the window
// shows all of it; returns the window's columns and rows (0 x 0 when the buffer cannot be asked).
struct WindowCells {
    int columns = 0;
    int rows = 0;
};
WindowCells fitBufferToWindow(void* buffer);

}  // namespace zorkat::windows
