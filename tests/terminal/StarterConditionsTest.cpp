// What the starter of the program decides before it runs (ignored signals, a small stack) holds,
// and the terminal is given back however the program then ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <string>
#include <string_view>

#include "PipeRun.h"
#include "PtyProcess.h"

namespace zorkat::testing {
namespace {

// The program started by a shell that first runs `setup`, as a door host's wrapper would.
PtyProgram startedAfter(const std::string& setup) {
    PtyProgram program;
    program.path = "/bin/sh";
    program.arguments = {"-c", setup + "; exec \"$0\"", ZORKAT_APP_PATH};
    return program;
}

std::size_t giveBacks(const std::string& output) {
    std::size_t count = 0;
    for (std::size_t at = output.find("\x1b[?1049l"); at != std::string::npos; at = output.find("\x1b[?1049l", at + 1))
        ++count;
    return count;
}

void expectTerminalGivenBack(PtyProcess& pty) {
    EXPECT_TRUE(sameMode(pty.terminalMode(), pty.modeBefore())) << "terminal modes not restored";
    EXPECT_FALSE(pty.screen().onAlternateScreen());
    EXPECT_TRUE(pty.screen().cursorVisible());
}

TEST(StarterConditions, ASuspendSignalTheStarterIgnoredStaysIgnored) {
    PtyProcess pty(startedAfter("trap '' TSTP"));
    ASSERT_TRUE(pty.pumpUntil([&] { return pty.output().find("Smash any key") != std::string::npos; }));
    pty.clearOutput();
    // The repaint after the resize shows that the suspend, handled before it, did nothing.
    pty.signal(SIGTSTP);
    pty.resize(100, 30);
    EXPECT_TRUE(
        pty.pumpUntil([&] { return pty.programStopped() || pty.output().find("Smash any key") != std::string::npos; }));
    EXPECT_FALSE(pty.programStopped());
    EXPECT_EQ(giveBacks(pty.output()), 0u) << "the terminal was given back";
    pty.type("\x1c");
    EXPECT_EQ(pty.waitForExit(), 255);
    expectTerminalGivenBack(pty);
}

// A hang-up the starter ignored (nohup, a door host that ends its doors in its own way) stays
// ignored: the program goes on, and a resize is still repainted.
TEST(StarterConditions, AHangUpSignalTheStarterIgnoredStaysIgnored) {
    PtyProcess pty(startedAfter("trap '' HUP"));
    ASSERT_TRUE(pty.pumpUntil([&] { return pty.output().find("Smash any key") != std::string::npos; }));
    pty.signal(SIGHUP);
    EXPECT_FALSE(pty.pumpUntil([&] { return pty.exited(); }, std::chrono::seconds{1})) << "ended by the hang-up";
    pty.clearOutput();
    pty.resize(100, 30);
    EXPECT_TRUE(pty.pumpUntil([&] { return pty.exited() || pty.output().find("Smash any key") != std::string::npos; }));
    EXPECT_FALSE(pty.exited());
    pty.type("\x1c");
    EXPECT_EQ(pty.waitForExit(), 255);
    expectTerminalGivenBack(pty);
}

// Signals the starter blocked are unblocked for those the program handles: a SIGTERM sent to it
// (here half a second after the start, by a helper the starter left behind) ends it at once.
TEST(StarterConditions, ABreakSignalTheStarterBlockedStillEndsTheProgram) {
    const PipeProgram program{{ZORKAT_APP_PATH}, {}, "C", "."};
    const auto status = exitStatusWithin(
        program,
        [] {
            const pid_t target = getpid();  // the program, once the exec is done
            if (fork() == 0) {
                usleep(500'000);
                kill(target, SIGTERM);
                _exit(0);
            }
            const int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, 1);
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, SIGTERM);
            sigaddset(&blocked, SIGWINCH);
            sigprocmask(SIG_BLOCK, &blocked, nullptr);
        },
        std::chrono::seconds{10});
    EXPECT_EQ(status, std::optional<int>{255});
}

// --help and --version into a pipe whose reader has gone: the failure is reported (74), the
// program is not ended by SIGPIPE.
TEST(StarterConditions, HelpIntoAPipeWithoutReaderIsAnOutputError) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const PipeProgram program{{ZORKAT_APP_PATH, option}, {}, "C", "."};
        const auto status = exitStatusWithin(
            program,
            [] {
                std::signal(SIGPIPE, SIG_DFL);
                int ends[2];
                if (pipe(ends) != 0) _exit(2);
                close(ends[0]);
                dup2(ends[1], 1);
            },
            std::chrono::seconds{10});
        EXPECT_EQ(status, std::optional<int>{74});
    }
}

// The starter's output keeps its blocking mode however the program ends. An output the program
// cannot open afresh (a pipe) is set non-blocking on the description it shares with the starter,
// here the test: a signal that ends the program gives the mode back as the normal end does.
TEST(StarterConditions, ASignalEndGivesASharedOutputItsBlockingModeBack) {
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe(ends.data()), 0);
    const int readEnd = ends[0];
    const int writeEnd = ends[1];
    ASSERT_EQ(fcntl(writeEnd, F_GETFL) & O_NONBLOCK, 0);
    const PipeProgram program{{ZORKAT_APP_PATH}, {}, "C", "."};
    const auto status = exitStatusWithin(
        program,
        [readEnd, writeEnd] {
            const pid_t target = getpid();  // the program, once the exec is done
            if (fork() == 0) {
                // The signal comes once the program has taken the terminal, its handlers set up.
                close(writeEnd);
                constexpr std::string_view takeOver = "\x1b[?1049h";
                std::array<char, 4096> seen{};
                std::size_t length = 0;
                while (std::string_view(seen.data(), length).find(takeOver) == std::string_view::npos) {
                    if (length == seen.size()) _exit(1);
                    const ssize_t n = read(readEnd, seen.data() + length, seen.size() - length);
                    if (n <= 0) _exit(1);
                    length += static_cast<std::size_t>(n);
                }
                kill(target, SIGUSR1);
                _exit(0);
            }
            dup2(writeEnd, 1);
        },
        std::chrono::seconds{10});
    EXPECT_EQ(status, std::optional<int>{128 + SIGUSR1});
    EXPECT_EQ(fcntl(writeEnd, F_GETFL) & O_NONBLOCK, 0) << "the output was left non-blocking";
    close(readEnd);
    close(writeEnd);
}

// Too small a stack overflows at once; the crash handler runs on a stack of its own and still
// gives the terminal back.
TEST(StarterConditions, AStackOverflowGivesTheTerminalBack) {
    for (const char* kilobytes : {"32", "48"}) {
        SCOPED_TRACE(std::string(kilobytes) + " KB of stack");
        PtyProcess pty(startedAfter(std::string("ulimit -s ") + kilobytes));
        // Typed once the program has the terminal. It may have crashed and given the terminal back
        // by then, so nothing typed is one of the terminal's signal keys: in its own mode again the
        // terminal would take the quit key as SIGQUIT and throw away the output not yet read, the
        // give-back with it. A signal ends the program, should it have enough stack after all.
        if (pty.pumpUntil([&] { return pty.output().find("\x1b[?1049h") != std::string::npos; })) {
            pty.type("x \rabc\r");
            pty.signal(SIGTERM);
        }
        const std::optional<int> status = pty.waitForExit();
        ASSERT_TRUE(status);
        if (std::string(kilobytes) == "32") {
            EXPECT_NE(*status, 255) << "no overflow: the test shows nothing";
        }
        expectTerminalGivenBack(pty);
    }
}

}  // namespace
}  // namespace zorkat::testing
