#pragma once
// Runs a program in a pseudo-terminal as an interactive shell would: in its own session, in a
// foreground process group of its own, with the test on the other side of the terminal. All it
// writes goes into a VirtualTerminal.
#include <sys/types.h>
#include <termios.h>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VirtualTerminal.h"

namespace zorkat::testing {

struct PtyProgram {
    std::string path;
    int columns = 80;
    int rows = 25;
    std::string locale = "C.UTF-8";
    std::optional<std::string> colorterm;
    std::string workingDirectory = ".";
};

class PtyProcess {
public:
    using Seconds = std::chrono::seconds;
    static constexpr Seconds patience{30};  // generous: only a hang ever waits this long

    explicit PtyProcess(const PtyProgram& program);
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    void type(std::string_view bytes);
    // Feeds the program's output to the screen until `done` holds; false if it never did.
    bool pumpUntil(const std::function<bool()>& done, Seconds timeout = patience);
    // Waits for the program to end, feeding its last output; the exit status, or 128 + signal.
    std::optional<int> waitForExit(Seconds timeout = patience);

    void resize(int columns, int rows);
    void signal(int number) const;
    // Hangs up: the test's side of the terminal goes away.
    void closeTerminal();

    [[nodiscard]] termios terminalMode() const;  // as the program's side of the terminal has it
    [[nodiscard]] const termios& modeBefore() const { return modeBefore_; }
    [[nodiscard]] pid_t programPid() const { return programPid_; }
    [[nodiscard]] bool exited() const { return exitStatus_.has_value(); }
    VirtualTerminal& screen() { return screen_; }
    // Every byte the program wrote so far, as it came.
    [[nodiscard]] const std::string& output() const { return output_; }

private:
    void pumpOnce(int timeoutMs);
    void reap(int options);

    VirtualTerminal screen_;
    std::string output_;
    int master_ = -1;
    int slave_ = -1;  // kept open so the terminal's modes can be read after the program ends
    pid_t leader_ = -1;
    pid_t programPid_ = -1;
    std::optional<int> exitStatus_;
    termios modeBefore_{};
};

// Whether two terminal modes are the same in every flag and control character.
bool sameMode(const termios& a, const termios& b);

}  // namespace zorkat::testing
