#pragma once
// Signals reach the program through here. The handlers do only what is safe in a handler: raise
// the break request, write one byte to a self-pipe that wakes the key wait, and for a fatal
// signal give the terminal back with precomputed bytes before the signal takes its course.
#include <termios.h>
#include <csignal>
#include <optional>
#include <string_view>
#include <vector>

#include "BreakRequest.h"

namespace zorkat::terminal {

enum class SignalEvent : char {
    breakRaised = 'B',  // SIGINT, SIGTERM, SIGHUP: the break request is already raised
    resized = 'W',      // SIGWINCH
    suspend = 'Z',      // SIGTSTP: give the terminal back, then stop
    resumed = 'C',      // SIGCONT: take the terminal again and repaint
};

// At most one exists at a time; it owns the process's handlers while it lives.
class SignalRelay {
public:
    // The break signals raise `breaks`. `giveBack` goes to `outputFd`, and `original` (when given)
    // is set on `inputFd`, if a fatal signal ends the program.
    SignalRelay(int inputFd, int outputFd, std::string_view giveBack, std::optional<termios> original,
                BreakRequest& breaks);
    ~SignalRelay();
    SignalRelay(const SignalRelay&) = delete;
    SignalRelay& operator=(const SignalRelay&) = delete;

    // Readable whenever an event is waiting.
    [[nodiscard]] int wakeFd() const;
    std::vector<SignalEvent> takeEvents();
    // Stops the process as SIGTSTP would have; returns once it is continued.
    void stopProcess();
};

}  // namespace zorkat::terminal
