#pragma once
// The console edge of the platform the program is built for, on standard input and output: the
// POSIX terminal session, or the Windows console. One source file per platform defines
// openPlatformConsole() and keepOwnConsoleWindowUntilRead(); nothing else in the entry point differs.
#include <memory>
#include <string_view>
#include <utility>

#include "CommandLine.h"
#include "Display.h"
#include "KeySource.h"

namespace zorkat {

class PlatformConsole {
public:
    virtual ~PlatformConsole() = default;
    virtual KeySource& keys() = 0;
    virtual Display& display() = 0;
    // The program ends with `exitStatus`: gives the terminal or console back, then writes
    // `stdoutText` (lines ending CR LF) to standard output, giving up on an output that takes
    // nothing for long.
    virtual void finish(int exitStatus, std::string_view stdoutText) = 0;
};

std::unique_ptr<PlatformConsole> openPlatformConsole(const RunOptions& options);

// Called last, once everything for standard output and error is written: where the platform would
// take those words away at once (a console window opened for this program alone), it waits.
void keepOwnConsoleWindowUntilRead(int exitStatus);

// A platform's edge, which is both the console's keyboard and its display.
template <typename Edge>
class PlatformConsoleOf final : public PlatformConsole {
public:
    template <typename... Arguments>
    explicit PlatformConsoleOf(Arguments&&... arguments) : edge_(std::forward<Arguments>(arguments)...) {}

    Edge& edge() { return edge_; }
    KeySource& keys() override { return edge_; }
    Display& display() override { return edge_; }
    void finish(int exitStatus, std::string_view stdoutText) override { edge_.finish(exitStatus, stdoutText); }

private:
    Edge edge_;
};

}  // namespace zorkat
