#pragma once
// A program run on a pseudo-terminal of its own, as an interactive shell would run it: in its own
// session, in a foreground process group of its own (so job control works as at a prompt), with
// the test or benchmark on the other side of the terminal. Only POSIX interfaces (posix_openpt,
// no forkpty, no pidfd, no /proc): the session leader reports the program's stops and its end
// through a pipe.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Utf8Locale.h"

namespace zorkat::testing {

struct PtyProgram {
    std::string path;
    std::vector<std::string> arguments;  // after the program's path
    int columns = 80;
    int rows = 25;
    std::string locale = utf8Locale();     // LC_ALL for the program; empty: no locale variable at all
    std::string term = "xterm-256color";   // TERM for the program
    std::optional<std::string> colorterm;  // COLORTERM for the program; unset if none
    std::string workingDirectory = ".";
    // True: a session leader runs the program as a shell runs a job, in a foreground process group
    // of its own, and reports its stops. False: the program leads its own session, as under
    // forkpty(), one fork fewer before it starts (what start-up timings want); it then holds one
    // inherited descriptor, the pipe whose end tells the driver that it ended.
    bool jobControl = true;
};

class PtySession {
public:
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::seconds;
    static constexpr Seconds patience{30};  // generous: only a hang ever waits this long

    // Starts the program. The environment is this process's, with TERM=xterm-256color, LC_ALL and
    // COLORTERM as `program` says and every other locale variable removed.
    explicit PtySession(const PtyProgram& program);
    virtual ~PtySession();  // kills the program if it is still running
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // The moment just before the fork, so exec and start-up are inside every time taken from it.
    [[nodiscard]] Clock::time_point started() const { return started_; }

    // Types `bytes` into the terminal, reading the program's output meanwhile so that neither side
    // can block the other. False if the program ended before it took them all; throws if it took
    // none for `stall`.
    bool type(std::string_view bytes, std::chrono::milliseconds stall = patience);

    // Reads what the program wrote, waiting up to `wait` for the first byte; the bytes' count.
    std::size_t readFor(std::chrono::milliseconds wait);
    // Reads until `done` holds; false if it never did within `timeout`, or the program ended first.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = patience);
    // Reads until `marker` appears in the output after `from`; the time of the read that completed
    // it, or nothing.
    std::optional<Clock::time_point> readUntil(std::string_view marker, std::size_t from,
                                               std::chrono::milliseconds timeout);
    // Reads until nothing more comes for `quiet`, or `limit` has passed.
    void readUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
    // Everything read from the program since the start or the last clearOutput().
    [[nodiscard]] const std::string& output() const { return output_; }
    void clearOutput() { output_.clear(); }

    // Waits for the program to end, reading its last output; its exit status, or 128 + the signal
    // that killed it; nothing if it still runs after `timeout`.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = patience);
    [[nodiscard]] bool exited() const { return exitStatus_.has_value(); }
    // When the end was noticed (valid once exited()).
    [[nodiscard]] Clock::time_point endSeen() const { return endSeen_; }
    // Whether the program is stopped by job control, as of the last read.
    [[nodiscard]] bool programStopped() const { return stopped_; }

    // Changes the window size; the kernel sends SIGWINCH to the foreground group.
    void resize(int columns, int rows);
    void signal(int number) const;
    // Hangs up: the test's side of the terminal goes away.
    void closeTerminal();
    // Stops the terminal's output (as a paused terminal or a stalled link does: the program's
    // writes find no room) or lets it flow again.
    void pauseOutput(bool paused) const;

    [[nodiscard]] termios terminalMode() const;  // as the program's side of the terminal has it
    // The bytes typed that the program has not read yet.
    [[nodiscard]] std::size_t typedNotYetRead() const;
    [[nodiscard]] const termios& modeBefore() const { return modeBefore_; }
    [[nodiscard]] pid_t programPid() const { return programPid_; }

protected:
    // Each piece of output as it is read, and each change of the window size: for a subclass that
    // shows the terminal.
    virtual void received(std::string_view bytes) { static_cast<void>(bytes); }
    virtual void resized(int columns, int rows) {
        static_cast<void>(columns);
        static_cast<void>(rows);
    }
    // What the terminal sends back after the output received last (answers to the program's
    // queries), typed into the program at once.
    virtual std::string answers() { return {}; }

private:
    // Waits up to `timeoutMs` for output or news from the session leader and takes in what came.
    // Returns the number of output bytes read.
    std::size_t pumpOnce(int timeoutMs);
    std::size_t drainOutput();
    void sendAnswers();
    void takeReports();

    int master_ = -1;
    int slave_ = -1;    // kept open so the terminal's modes can be read after the program ends
    int reports_ = -1;  // from the session leader: one byte per stop or continue, end of file at the end
    pid_t leader_ = -1;
    pid_t programPid_ = -1;
    bool stopped_ = false;
    std::optional<int> exitStatus_;
    Clock::time_point started_;
    Clock::time_point endSeen_;
    termios modeBefore_{};
    std::string output_;
    std::string unsentAnswers_;
};

// Whether two terminal modes are the same in every flag and control character.
bool sameMode(const termios& a, const termios& b);

}  // namespace zorkat::testing
