/*
 * Runs a test program on a pseudo-terminal and collects everything it writes. The constructor
 * opens the master and slave, sets the window size and records the slave's mode. It then forks a
 * session leader, which makes the slave its controlling terminal and forks the program into a
 * foreground process group of its own. The leader reports the program's pid back over a pipe. The
 * test then sends keys with type, drains output into output_ and screen_ with pumpOnce or
 * pumpUntil, and learns how the program ended through reap, because the leader exits with the
 * program's status.
 */
#include "PtyProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace zorkat::testing {

namespace {

// Copies the inherited environment but drops TERM, COLORTERM, LANG and every LC_ variable, then
// adds its own: TERM is always xterm-256color, LC_ALL comes from program.locale, and COLORTERM is
// set only when the program asks for one.
std::vector<std::string> environmentFor(const PtyProgram& program) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const bool ours = entry.starts_with("TERM=") || entry.starts_with("COLORTERM=") || entry.starts_with("LANG=") ||
                          entry.starts_with("LC_");
        if (!ours) env.emplace_back(entry);
    }
    env.emplace_back("TERM=xterm-256color");
    env.emplace_back("LC_ALL=" + program.locale);
    if (program.colorterm) env.emplace_back("COLORTERM=" + *program.colorterm);
    return env;
}

// Turns a waitpid status into a shell-style code: a normal exit gives its exit code, and death by
// a signal gives 128 plus the signal number, so SIGKILL (9) gives 137; any other status gives -1.
int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// The session leader plays the shell: it puts the program into a foreground process group of its
// own (so job control signals work as at a prompt), tells the test its id, and passes on how it ended.
[[noreturn]] void runAsSessionLeader(const char* slaveName, const char* path, char* const* envp, int reportFd) {
    // setsid leaves the child with no controlling terminal, so the slave can become its own;
    // TIOCSCTTY then claims it explicitly.
    setsid();
    const int tty = open(slaveName, O_RDWR);  // the first terminal a session leader opens becomes its own
    // The leader's exit codes tell failures apart: 120 means the terminal could not be opened, 121
    // means chdir failed, and 127 means execve failed.
    if (tty < 0) _exit(120);
    ioctl(tty, TIOCSCTTY, 0);
    signal(SIGHUP, SIG_IGN);  // the hang-up is for the program
    // The leader calls tcsetpgrp from outside the foreground group, which would stop it with
    // SIGTTOU if the signal were not ignored.
    signal(SIGTTOU, SIG_IGN);
    const pid_t program = fork();
    // Parent and child both call setpgid and tcsetpgrp, so whichever runs first, the program is in
    // its own foreground group before execve.
    if (program == 0) {
        setpgid(0, 0);
        tcsetpgrp(tty, getpid());
        // Ignored signals stay ignored across execve, so the program gets the default dispositions
        // back here.
        signal(SIGHUP, SIG_DFL);
        signal(SIGTTOU, SIG_DFL);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(tty, 2);
        if (tty > 2) close(tty);
        // The program must not hold the report pipe's write end.
        close(reportFd);
        char* const argv[] = {const_cast<char*>(path), nullptr};
        execve(path, argv, envp);
        _exit(127);
    }
    setpgid(program, program);
    tcsetpgrp(tty, program);
    // The constructor's read blocks until these bytes arrive.
    [[maybe_unused]] ssize_t written = write(reportFd, &program, sizeof program);
    close(reportFd);
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    // Because the leader exits with the program's code, reaping leader_ yields the program's
    // status.
    _exit(statusOf(status));
}

}  // namespace

// Compares the four mode flag words and the control characters; line speeds and any other fields
// are ignored.
bool sameMode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PtyProcess::PtyProcess(const PtyProgram& program) : screen_(program.columns, program.rows) {
    // O_NOCTTY keeps the test process from taking this terminal as its controlling terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
    const std::string slaveName = ptsname(master_);
    // The test keeps its own slave descriptor so terminalMode can read the mode at any time;
    // modeBefore_ is the mode before the program runs.
    slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) throw std::runtime_error("cannot open " + slaveName);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(program.columns);
    size.ws_row = static_cast<unsigned short>(program.rows);
    // The size is set before the fork so the program sees it from its first instruction.
    ioctl(master_, TIOCSWINSZ, &size);
    tcgetattr(slave_, &modeBefore_);

    std::vector<std::string> env = environmentFor(program);
    std::vector<char*> envp;
    // envp points into env's strings, so env must stay alive until the fork has happened.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::array<int, 2> report{};
    if (pipe(report.data()) != 0) throw std::runtime_error("no pipe");

    leader_ = fork();
    if (leader_ == 0) {
        close(master_);
        close(slave_);
        close(report[0]);
        if (chdir(program.workingDirectory.c_str()) != 0) _exit(121);
        runAsSessionLeader(slaveName.c_str(), program.path.c_str(), envp.data(), report[1]);
    }
    // The parent closes its write end so the read below sees end of file if the leader exits
    // before reporting.
    close(report[1]);
    // A short read, as when the leader exits with 120 or 121, leaves programPid_ at -1.
    if (read(report[0], &programPid_, sizeof programPid_) != static_cast<ssize_t>(sizeof programPid_)) {
        programPid_ = -1;
    }
    close(report[0]);
}

PtyProcess::~PtyProcess() {
    // This runs only while no status has been recorded: the program is killed first, so waiting on
    // the leader cannot block for long.
    if (!exitStatus_ && programPid_ > 0) kill(programPid_, SIGKILL);
    if (!exitStatus_ && leader_ > 0) {
        int status = 0;
        waitpid(leader_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    close(slave_);
}

// write may accept only part of the bytes, so the loop resends the rest and retries on EINTR.
void PtyProcess::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("cannot type");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Waits up to timeoutMs for output, then does a single read of at most 8192 bytes; after
// closeTerminal it does nothing.
void PtyProcess::pumpOnce(int timeoutMs) {
    if (master_ < 0) return;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return;
    std::array<char, 8192> buffer{};
    const ssize_t n = read(master_, buffer.data(), buffer.size());
    if (n <= 0) return;
    output_.append(buffer.data(), static_cast<std::size_t>(n));
    screen_.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
}

void PtyProcess::reap(int options) {
    if (exitStatus_) return;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the leader still runs, and no status is recorded.
    if (waitpid(leader_, &status, options) == leader_) exitStatus_ = statusOf(status);
}

// Each pass waits up to 20 ms for output. Once an exit status is known, it does one more
// non-waiting read and returns whatever done() says. It returns false when the deadline passes
// first.
bool PtyProcess::pumpUntil(const std::function<bool()>& done, Seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pumpOnce(20);
        if (exitStatus_) {
            pumpOnce(0);
            return done();
        }
        reap(WNOHANG);
    }
    return true;
}

// Returns an empty optional if the program is still running at the timeout; the drain below reads
// at most 50 buffers.
std::optional<int> PtyProcess::waitForExit(Seconds timeout) {
    pumpUntil([this] { return exitStatus_.has_value(); }, timeout);
    // Whatever the program wrote last is still in the terminal.
    for (int i = 0; i < 50; ++i) {
        pollfd fd{master_, POLLIN, 0};
        if (master_ < 0 || poll(&fd, 1, 0) <= 0) break;
        pumpOnce(0);
    }
    return exitStatus_;
}

void PtyProcess::resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The emulator is resized before the kernel is told, so output the program writes in answer to
    // SIGWINCH is fed to a screen of the new size.
    screen_.resize(columns, rows);
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the foreground group
}

void PtyProcess::signal(int number) const { kill(programPid_, number); }

void PtyProcess::closeTerminal() {
    close(master_);
    master_ = -1;
}

// Reads the slave's current mode, which the program may have changed; sameMode compares it with
// modeBefore_.
termios PtyProcess::terminalMode() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return mode;
}

}  // namespace zorkat::testing
