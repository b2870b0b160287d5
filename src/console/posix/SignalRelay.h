#pragma once
// Signals reach the program through here. The handlers do only what is safe in a handler: raise
// the break request, write one byte to a self-pipe that wakes the key wait, and for a signal that
// ends the program give the terminal back with precomputed bytes before the signal takes its course.
#include <termios.h>
#include <csignal>
#include <optional>
#include <string_view>
#include <vector>

#include "BreakRequest.h"

namespace zorkat::terminal {

enum class SignalEvent : char {
    breakRaised = 'B',  // SIGINT, SIGTERM, SIGQUIT: the break request is already raised
    hungUp = 'H',       // SIGHUP: the keys typed before it are used, then the program ends as on a break
    resized = 'W',      // SIGWINCH
    suspend = 'Z',      // SIGTSTP: give the terminal back, then stop
    resumed = 'C',      // SIGCONT: take the terminal again and repaint
};

// What a handler does to give the terminal back when a signal ends the program.
struct GiveBackPlan {
    int inputFd = -1;
    std::optional<termios> inputMode;  // set on inputFd when given
    int outputFd = -1;                 // receives `bytes`; must not block
    std::string_view bytes;
    int flagsFd = -1;  // when not -1, gets the file status flags `flags` back
    int flags = 0;
};

// At most one exists at a time; it owns the process's handlers while it lives.
class SignalRelay {
public:
    // The break signals raise `breaks`; a hang-up only reports its event.
    SignalRelay(const GiveBackPlan& plan, BreakRequest& breaks);
    ~SignalRelay();
    SignalRelay(const SignalRelay&) = delete;
    SignalRelay& operator=(const SignalRelay&) = delete;

    // Readable whenever an event is waiting.
    [[nodiscard]] int wakeFd() const;
    std::vector<SignalEvent> takeEvents();
    // Stops the process as SIGTSTP would have; returns once it is continued.
    void stopProcess();
    // The terminal was given back (or taken again): what a fatal signal has to do changes.
    void setTerminalGivenBack(bool givenBack);
    // Whether the terminal is given back now, by the program or by a handler: the one record of
    // whether it is the program's.
    [[nodiscard]] bool terminalGivenBack() const;
    // The program has decided how it ends: from now on a signal from outside ends it at once with
    // `exitStatus` (after giving the terminal back if need be) instead of changing the status. The
    // handlers stay in place until the process exits.
    void ending(int exitStatus);
};

}  // namespace zorkat::terminal
