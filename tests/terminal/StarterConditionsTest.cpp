// What the starter of the program decides before it runs (ignored signals, a small stack) holds,
// and the terminal is given back however the program then ends.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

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

// Too small a stack overflows at once; the crash handler runs on a stack of its own and still
// gives the terminal back.
TEST(StarterConditions, AStackOverflowGivesTheTerminalBack) {
    for (const char* kilobytes : {"32", "48"}) {
        SCOPED_TRACE(std::string(kilobytes) + " KB of stack");
        PtyProcess pty(startedAfter(std::string("ulimit -s ") + kilobytes));
        // Typed once the program has the terminal: before, the quit key would end the shell.
        if (pty.pumpUntil([&] { return pty.output().find("\x1b[?1049h") != std::string::npos; })) {
            pty.type("x \rabc\r");
            pty.type("\x1c");  // ends it, should it have enough stack after all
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
