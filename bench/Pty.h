#pragma once
// A program run on its own 80 x 25 pseudo-terminal, the way a user's SSH or telnet session hosts
// it: keys go in through the master side, everything it draws comes out there.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"

namespace zorkat::bench {

struct PtyOptions {
    std::string directory = ".";         // the child's current directory
    std::vector<std::string> arguments;  // after the program's path
    std::string colorterm;               // COLORTERM for the child; empty: unset
};

class PtyProgram {
public:
    // Starts `path` in a new pty (UTF-8 locale, TERM=xterm-256color). `started` is the moment just
    // before fork(), so exec and start-up are inside every measurement taken from it.
    PtyProgram(const std::string& path, const PtyOptions& options);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    [[nodiscard]] Clock::time_point started() const { return started_; }
    // Everything read from the program so far.
    [[nodiscard]] const std::string& output() const { return output_; }
    void clearOutput() { output_.clear(); }

    // Reads what is there, waiting up to `timeout` for the first byte. Returns the bytes' count.
    std::size_t readFor(std::chrono::microseconds timeout);
    // Reads until `marker` appears in the output after `from`, or the timeout passes; the time of
    // the read that completed it, or nothing.
    std::optional<Clock::time_point> readUntil(std::string_view marker, std::size_t from,
                                               std::chrono::milliseconds timeout);
    // Reads until nothing more comes for `quiet`.
    void readUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
    // Writes all of `bytes` in as few writes as the pty takes, reading the output meanwhile so
    // neither side can block the other.
    void write(std::string_view bytes);
    // Waits for the process to end, reading its output; its exit status and the moment the end
    // was seen, or nothing on timeout.
    struct Ended {
        int status;
        Clock::time_point at;
        rusage usage;
    };
    std::optional<Ended> waitForExit(std::chrono::milliseconds timeout);
    // The process's peak resident memory so far (VmHWM). The peak that wait4() reports is no use
    // here: it carries over the forked image of this process from before the exec.
    [[nodiscard]] double peakResidentKib() const;

private:
    void drain();
    void killIfRunning();

    pid_t pid_ = -1;
    int master_ = -1;
    int pidfd_ = -1;
    bool exited_ = false;
    Clock::time_point started_;
    std::string output_;
};

}  // namespace zorkat::bench
