/*
 * Runs a program on a pseudo-terminal made by forkpty, sending it keys and collecting its output
 * through the non-blocking master descriptor. Every read path ends in drain, which appends all
 * bytes available now to output_; the waiting methods differ only in when they stop polling. A
 * pidfd opened after the fork lets write and waitForExit notice the child's end even while the
 * master is still open. The destructor kills and reaps the child unless waitForExit already reaped
 * it.
 */
#include "Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace zorkat::bench {

namespace {
// pidfd_open is reached through syscall directly; the descriptor it returns becomes readable when
// the process ends.
int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// The time left is rounded up to whole milliseconds so poll does not wake just short of the
// deadline; a passed deadline gives 0, a poll that does not wait.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}
}  // namespace

PtyProgram::PtyProgram(const std::string& path, const PtyOptions& options) {
    winsize size{};
    // 25 rows of 80 columns, the screen the header promises.
    size.ws_row = 25;
    size.ws_col = 80;
    // Everything the child needs is prepared before fork(): it only calls async-signal-safe functions.
    std::vector<std::string> argumentStrings{path};
    argumentStrings.insert(argumentStrings.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    // These pointers point into argumentStrings, which must not change size from here on.
    for (auto& a : argumentStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentStrings{"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                                "PATH=/usr/bin:/bin"};
    if (!options.colorterm.empty()) environmentStrings.push_back("COLORTERM=" + options.colorterm);
    std::vector<char*> envp;
    for (auto& e : environmentStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    started_ = Clock::now();
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        // 126 when the directory cannot be entered and 127 when execve returns, the codes a shell
        // uses for "cannot execute" and "not found".
        if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The pidfd is what write and waitForExit poll to learn that the child has ended.
    pidfd_ = pidfdOpen(pid_);
    if (pidfd_ < 0) throw std::runtime_error("pidfd_open failed");
}

PtyProgram::~PtyProgram() {
    killIfRunning();
    if (pidfd_ >= 0) ::close(pidfd_);
    if (master_ >= 0) ::close(master_);
}

void PtyProgram::killIfRunning() {
    // Once the child has been reaped, neither killing nor waiting again is attempted.
    if (exited_ || pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
}

void PtyProgram::drain() {
    // 64 KiB per read; the loop keeps reading until the master has nothing more or reports an
    // error.
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        if (n > 0) {
            output_.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // EAGAIN: nothing more now; EIO: the slave side is closed
        }
    }
}

std::size_t PtyProgram::readFor(std::chrono::microseconds timeout) {
    const std::size_t before = output_.size();
    pollfd fd{master_, POLLIN, 0};
    // Rounded up, so a timeout of 1 µs still polls for 1 ms, while 0 polls without waiting.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    // Only one drain, after the first byte arrives; bytes that come later are left for the next
    // call.
    if (::poll(&fd, 1, static_cast<int>(ms)) > 0) drain();
    return output_.size() - before;
}

std::optional<Clock::time_point> PtyProgram::readUntil(std::string_view marker, std::size_t from,
                                                       std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // A `from` beyond the output is clamped to its end, so find is never given a position past
        // it.
        const std::size_t searchFrom = from < output_.size() ? from : output_.size();
        // The search runs over everything from `from`, so a marker split across two reads is still
        // found; the time returned is taken just after the drain that completed it.
        if (output_.find(marker, searchFrom) != std::string::npos) return Clock::now();
        if (Clock::now() >= deadline) return std::nullopt;
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, millisecondsUntil(deadline)) > 0) {
            const auto before = output_.size();
            drain();
            // Readable but nothing read, with a hang-up or error, means the slave side is closed;
            // without this the loop would spin on poll until the deadline.
            if (output_.size() == before && (fd.revents & (POLLHUP | POLLERR)) != 0) return std::nullopt;
        }
    }
}

void PtyProgram::readUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        pollfd fd{master_, POLLIN, 0};
        // The quiet period itself is poll's timeout, so any gap of `quiet` without output ends the
        // call; `limit` is checked only between polls.
        if (::poll(&fd, 1, static_cast<int>(quiet.count())) <= 0) return;
        const auto before = output_.size();
        drain();
        if (output_.size() == before) return;  // hung up
    }
}

void PtyProgram::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // EAGAIN means the pty's input is full; the child may itself be blocked writing output.
        if (n < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error("writing to the pty failed");
        // Waits up to a second for room to write, for output to drain (unblocking the child) or
        // for the child's end, then tries the write again.
        std::array<pollfd, 2> fds{{{master_, POLLOUT | POLLIN, 0}, {pidfd_, POLLIN, 0}}};
        ::poll(fds.data(), fds.size(), 1000);
        if ((fds[0].revents & POLLIN) != 0) drain();
        // A readable pidfd means the child ended with bytes still unwritten.
        if ((fds[1].revents & POLLIN) != 0) throw std::runtime_error("the program ended before it took all its keys");
    }
}

std::optional<PtyProgram::Ended> PtyProgram::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        std::array<pollfd, 2> fds{{{pidfd_, POLLIN, 0}, {master_, POLLIN, 0}}};
        const int ready = ::poll(fds.data(), fds.size(), millisecondsUntil(deadline));
        // The pidfd is checked first; `at` is taken when the end is seen, then the remaining
        // output is drained before wait4 reaps the child.
        if ((fds[0].revents & POLLIN) != 0) {
            const auto at = Clock::now();
            drain();
            Ended ended{0, at, {}};
            int status = 0;
            ::wait4(pid_, &status, 0, &ended.usage);
            exited_ = true;
            // A death by signal is reported as 128 plus the signal, as shells do: SIGKILL (9)
            // gives 137.
            ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return ended;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            drain();
        } else if ((fds[1].revents & (POLLHUP | POLLERR)) != 0) {
            // The slave side is closed but the process has not ended yet: wait on it alone.
            pollfd only{pidfd_, POLLIN, 0};
            // With the slave closed the master keeps reporting POLLHUP, so polling it again would
            // return at once; only the pidfd is waited on.
            if (::poll(&only, 1, millisecondsUntil(deadline)) <= 0) return std::nullopt;
            continue;
        }
        // ready == 0 is a poll that timed out.
        if (ready == 0 || Clock::now() >= deadline) return std::nullopt;
    }
}

}  // namespace zorkat::bench

namespace zorkat::bench {

// The /proc entry exists only until the child is reaped, so this throws after waitForExit has
// returned a result.
double PtyProgram::peakResidentKib() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
    }
    throw std::runtime_error("no VmHWM for the program");
}

}  // namespace zorkat::bench
