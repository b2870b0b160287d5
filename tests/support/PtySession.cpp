/*
 * Drives a program on a pseudo-terminal whose master side the test holds. The constructor builds
 * argv and the environment before forking, then starts either a session leader that forks the
 * program into its own foreground group, or the program itself as session leader. A report pipe
 * carries the program's pid (job control only), one byte per stop or continue, and end of file at
 * the end. pumpOnce polls the master and that pipe; drainOutput collects output and feeds the
 * subclass hooks and answers; takeReports reaps the leader and records the status. type, readUntil
 * and waitForExit all loop over these.
 */
#include "PtySession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "ChildProcess.h"

extern char** environ;

namespace zorkat::testing {

namespace {

// takeReports keeps only whether the last of these bytes was a stop.
constexpr char stoppedReport = 'T';
constexpr char continuedReport = 'C';

// Every inherited TERM, COLORTERM, LANG and LC_ entry is dropped before the program's own values
// are added, so no inherited LC_ variable can compete with LC_ALL; with an empty locale the
// program gets none.
std::vector<std::string> environmentFor(const PtyProgram& program) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const bool ours = entry.starts_with("TERM=") || entry.starts_with("COLORTERM=") || entry.starts_with("LANG=") ||
                          entry.starts_with("LC_");
        if (!ours) env.emplace_back(entry);
    }
    env.emplace_back("TERM=" + program.term);
    if (!program.locale.empty()) env.emplace_back("LC_ALL=" + program.locale);
    if (program.colorterm) env.emplace_back("COLORTERM=" + *program.colorterm);
    return env;
}

// Close-on-exec keeps the master, slave and report ends out of the program, except where a child
// clears it on purpose.
void closeOnExec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }
// Non-blocking descriptors let the read loops stop at EAGAIN instead of waiting.
void nonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

void report(int fd, char what) { [[maybe_unused]] const ssize_t written = ::write(fd, &what, 1); }

// The session leader plays the shell: it puts the program into a foreground process group of its
// own (so job control signals work as at a prompt: the group is not orphaned), tells the test the
// program's id, reports each stop and continue, and ends with the program's status. Only
// async-signal-safe calls from here on.
[[noreturn]] void runAsSessionLeader(const char* slaveName, char* const* argv, char* const* envp, int reportFd) {
    ::setsid();
    const int tty = ::open(slaveName, O_RDWR);  // the first terminal a session leader opens becomes its own
    if (tty < 0) ::_exit(120);
    ::ioctl(tty, TIOCSCTTY, 0);  // where opening it is not enough (the BSDs, macOS)
    ::signal(SIGHUP, SIG_IGN);   // the hang-up is for the program
    ::signal(SIGTTOU, SIG_IGN);
    // Both the program and the leader set the program's group and the foreground group, so
    // whichever runs first, both are in place before the exec and before the pid is reported.
    const pid_t program = ::fork();
    if (program == 0) {
        ::setpgid(0, 0);
        ::tcsetpgrp(tty, ::getpid());
        ::signal(SIGHUP, SIG_DFL);
        ::signal(SIGTTOU, SIG_DFL);
        ::dup2(tty, 0);
        ::dup2(tty, 1);
        ::dup2(tty, 2);
        if (tty > 2) ::close(tty);
        ::close(reportFd);
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
    ::setpgid(program, program);
    ::tcsetpgrp(tty, program);
    // The pid goes first as the raw bytes of a pid_t; the constructor reads exactly that many
    // before any report byte.
    [[maybe_unused]] const ssize_t written = ::write(reportFd, &program, sizeof program);
    for (;;) {
        int status = 0;
        // WUNTRACED and WCONTINUED make waitpid return on stops and continues too; any failure but
        // EINTR ends the leader with 125.
        if (::waitpid(program, &status, WUNTRACED | WCONTINUED) < 0) {
            if (errno == EINTR) continue;
            ::_exit(125);
        }
        if (WIFSTOPPED(status)) {
            report(reportFd, stoppedReport);
        } else if (WIFCONTINUED(status)) {
            report(reportFd, continuedReport);
        } else {
            ::_exit(statusOf(status));  // the report pipe closes: the test sees the end at once
        }
    }
}

// The program as the leader of its own session, with nothing in between.
[[noreturn]] void runAsOwnSessionLeader(const char* slaveName, char* const* argv, char* const* envp, int endFd) {
    ::setsid();
    // The same start as the leader's, with no fork: the program itself becomes session leader and
    // foreground group.
    const int tty = ::open(slaveName, O_RDWR);
    if (tty < 0) ::_exit(120);
    ::ioctl(tty, TIOCSCTTY, 0);
    ::dup2(tty, 0);
    ::dup2(tty, 1);
    ::dup2(tty, 2);
    if (tty > 2) ::close(tty);
    ::fcntl(endFd, F_SETFD, 0);  // held until the program ends
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

// Milliseconds left, rounded up and clamped for poll: a deadline 2.3 ms away gives 3, one already
// past gives 0.
int millisecondsUntil(PtySession::Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - PtySession::Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

}  // namespace

// Only the four flag words and the control characters are compared; other termios fields, such as
// line speeds where present, are not.
bool sameMode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PtySession::PtySession(const PtyProgram& program) {
    // O_NOCTTY keeps the test process from taking the terminal as its own controlling one.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
    closeOnExec(master_);
    // ptsname's result is copied at once into a string.
    const std::string slaveName = ::ptsname(master_);
    slave_ = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) throw std::runtime_error("cannot open " + slaveName);
    closeOnExec(slave_);
    // The size is set before the fork, so the program sees it from its first query.
    winsize size{};
    size.ws_col = static_cast<unsigned short>(program.columns);
    size.ws_row = static_cast<unsigned short>(program.rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
    ::tcgetattr(slave_, &modeBefore_);

    // Everything the children need is made before the fork: after it they only make system calls.
    std::vector<std::string> arguments{program.path};
    // execve takes argv[0] as the file to run, so the path leads the arguments.
    arguments.insert(arguments.end(), program.arguments.begin(), program.arguments.end());
    std::vector<std::string> environment = environmentFor(program);
    // These pointers are built before the fork, so the children need no allocation; the strings
    // they point into live on in the child's copy of memory.
    const std::vector<char*> argv = pointersTo(arguments);
    const std::vector<char*> envp = pointersTo(environment);
    std::array<int, 2> reports{};
    if (::pipe(reports.data()) != 0) throw std::runtime_error("no pipe");
    // Both ends close on exec; runAsOwnSessionLeader clears the flag on its write end so the
    // program holds it.
    closeOnExec(reports[0]);
    closeOnExec(reports[1]);

    started_ = Clock::now();
    leader_ = ::fork();
    if (leader_ < 0) throw std::runtime_error("cannot fork");
    if (leader_ == 0) {
        ::close(master_);
        ::close(slave_);
        ::close(reports[0]);
        // Changed in the forked child before either path, so the program inherits it; 121 marks
        // the failure.
        if (::chdir(program.workingDirectory.c_str()) != 0) ::_exit(121);
        // runAsOwnSessionLeader never returns, so the leader path runs only with job control.
        if (!program.jobControl) runAsOwnSessionLeader(slaveName.c_str(), argv.data(), envp.data(), reports[1]);
        runAsSessionLeader(slaveName.c_str(), argv.data(), envp.data(), reports[1]);
    }
    ::close(reports[1]);
    // The write end was closed in this process, so end of file arrives once the leader, or the
    // program without job control, is gone.
    reports_ = reports[0];
    if (!program.jobControl) {
        // Without job control the forked child is the program itself.
        programPid_ = leader_;
    } else if (::read(reports_, &programPid_, sizeof programPid_) != static_cast<ssize_t>(sizeof programPid_)) {
        // A short read means the leader ended before sending the pid; -1 makes the destructor kill
        // the leader instead.
        programPid_ = -1;
    }
    // Non-blocking only now, so the pid above was read with a blocking read.
    nonBlocking(reports_);
    nonBlocking(master_);
}

PtySession::~PtySession() {
    // Still running: the program (or without its pid, the leader) is killed, then the leader
    // reaped.
    if (!exitStatus_) {
        if (programPid_ > 0) {
            ::kill(programPid_, SIGKILL);
        } else if (leader_ > 0) {
            ::kill(leader_, SIGKILL);
        }
        int status = 0;
        if (leader_ > 0) ::waitpid(leader_, &status, 0);
    }
    for (int fd : {master_, slave_, reports_}) {
        if (fd >= 0) ::close(fd);
    }
}

std::size_t PtySession::drainOutput() {
    std::size_t total = 0;
    std::array<char, 65536> buffer{};
    while (master_ >= 0) {
        // On Linux a read also waits for bytes the kernel is still moving between the two sides,
        // which poll() does not see yet: read until the master has nothing more.
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        // Each chunk is kept, passed to received(), and its answers written before the next read,
        // so replies follow the output that asked for them.
        if (n > 0) {
            const std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
            output_.append(chunk);
            received(chunk);
            sendAnswers();
            total += chunk.size();
        } else if (!(n < 0 && errno == EINTR)) {
            break;  // EAGAIN: nothing more now
        }
    }
    return total;
}

// Answers are queued first, so what a full input queue refused goes out before newer answers on
// the next call.
void PtySession::sendAnswers() {
    unsentAnswers_ += answers();
    while (!unsentAnswers_.empty()) {
        const ssize_t n = ::write(master_, unsentAnswers_.data(), unsentAnswers_.size());
        if (n > 0) {
            unsentAnswers_.erase(0, static_cast<std::size_t>(n));
        } else if (!(n < 0 && errno == EINTR)) {
            break;  // the input queue is full: the rest goes after the next read
        }
    }
}

void PtySession::takeReports() {
    std::array<char, 64> news{};
    for (;;) {
        const ssize_t n = ::read(reports_, news.data(), news.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;  // EAGAIN: nothing more now
        if (n == 0) break;  // the session leader ended
        // Only the last byte of a batch counts: a stop then a continue in one read leaves stopped_
        // false.
        for (char what : std::string_view(news.data(), static_cast<std::size_t>(n))) stopped_ = what == stoppedReport;
    }
    // Reached only at end of file, when the last holder of the write end is gone.
    endSeen_ = Clock::now();
    ::close(reports_);
    reports_ = -1;
    int status = 0;
    // Blocks until the leader is reaped; EINTR retries.
    while (::waitpid(leader_, &status, 0) < 0 && errno == EINTR) {
    }
    exitStatus_ = statusOf(status);
    stopped_ = false;
    drainOutput();  // whatever the program wrote last
}

std::size_t PtySession::pumpOnce(int timeoutMs) {
    std::array<pollfd, 2> fds{{{master_, POLLIN, 0}, {reports_, POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);  // a negative descriptor is left out
    // Timeout or poll error: nothing read.
    if (ready <= 0) return 0;
    std::size_t read = 0;
    // Any event counts, hang-ups included, so end and errors are taken as well as data.
    if (fds[0].revents != 0) read += drainOutput();
    if (fds[1].revents != 0) takeReports();
    return read;
}

// The stall deadline restarts after every partial write, so only stall with no byte taken throws.
bool PtySession::type(std::string_view bytes, std::chrono::milliseconds stall) {
    auto deadline = Clock::now() + stall;
    while (!bytes.empty()) {
        // Once takeReports has seen the end, the rest is not typed.
        if (exitStatus_) return false;
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            deadline = Clock::now() + stall;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) throw std::runtime_error(std::string("typing failed: ") + std::strerror(errno));
        if (Clock::now() > deadline) {
            throw std::runtime_error("the program took no key for " + std::to_string(stall.count()) + " ms");
        }
        // The terminal's input queue is full: let the program read it, taking its output meanwhile.
        std::array<pollfd, 2> fds{{{master_, POLLIN | POLLOUT, 0}, {reports_, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
        if ((fds[0].revents & POLLIN) != 0) drainOutput();
        if (fds[1].revents != 0) takeReports();
    }
    return true;
}

std::size_t PtySession::readFor(std::chrono::milliseconds wait) {
    // Clamped to 0 to 60000 ms to fit poll's int; it waits for one batch, not for the whole of
    // wait.
    return pumpOnce(static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 60'000)));
}

bool PtySession::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        // done is checked before the end, so a condition already true succeeds even after the
        // program ended.
        if (exitStatus_ || Clock::now() > deadline) return false;
        // Polls at most 20 ms at a time so done is rechecked often; with 7 ms left it polls for 7.
        pumpOnce(std::min(20, millisecondsUntil(deadline)));
    }
}

std::optional<PtySession::Clock::time_point> PtySession::readUntil(std::string_view marker, std::size_t from,
                                                                   std::chrono::milliseconds timeout) {
    std::optional<Clock::time_point> seen;
    pumpUntil(
        [&] {
            // from is clamped to the output's length, so a from beyond it after clearOutput()
            // finds nothing.
            if (output_.find(marker, std::min(from, output_.size())) == std::string::npos) return false;
            // The time done first held, just after the read that completed the marker.
            seen = Clock::now();
            return true;
        },
        timeout);
    return seen;
}

void PtySession::readUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!exitStatus_ && Clock::now() < deadline) {
        // Returns at the first quiet window with no byte; limit is checked only between windows.
        if (readFor(quiet) == 0) return;
    }
}

std::optional<int> PtySession::waitForExit(std::chrono::milliseconds timeout) {
    // pumpUntil's result is ignored: exitStatus_ itself says whether the end came.
    pumpUntil([this] { return exitStatus_.has_value(); }, timeout);
    return exitStatus_;
}

void PtySession::resize(int columns, int rows) {
    // The hook sees the new size before the kernel's SIGWINCH reaches the program.
    resized(columns, rows);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::signal(int number) const { ::kill(programPid_, number); }

void PtySession::closeTerminal() {
    ::close(master_);
    // With -1 here, pumpOnce's poll skips the master, drainOutput stops at once and the destructor
    // does not close it again; the slave stays open.
    master_ = -1;
}

// Applied on the slave, where the program's output is queued.
void PtySession::pauseOutput(bool paused) const { ::tcflow(slave_, paused ? TCOOFF : TCOON); }

std::size_t PtySession::typedNotYetRead() const {
    int queued = 0;
    // FIONREAD on the slave counts the bytes waiting in its input queue.
    if (::ioctl(slave_, FIONREAD, &queued) != 0) throw std::runtime_error("cannot see the terminal's input queue");
    return static_cast<std::size_t>(queued);
}

termios PtySession::terminalMode() const {
    termios mode{};
    ::tcgetattr(slave_, &mode);
    return mode;
}

}  // namespace zorkat::testing
