// How a terminal session ends on pipes, run in a child. The output's blocking mode is left as the
// program found it, whichever way the program ends: an output that came non-blocking stays so, a
// blocking one is blocking again (the pipe's description, shared with the test, shows it). Output
// the reader has not taken yet goes out whole before the give-back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <thread>

#include "TerminalSession.h"

namespace zorkat::terminal {
namespace {

enum class End { orderly, signal };

struct Case {
    const char* name;
    bool arrivesNonBlocking;
    End end;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

bool nonBlocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

class OutputBlockingMode : public ::testing::TestWithParam<Case> {};

TEST_P(OutputBlockingMode, IsLeftAsItWasFound) {
    const Case c = GetParam();
    std::array<int, 2> input{};
    std::array<int, 2> output{};
    ASSERT_EQ(pipe(input.data()), 0);
    ASSERT_EQ(pipe(output.data()), 0);
    if (c.arrivesNonBlocking) fcntl(output[1], F_SETFL, fcntl(output[1], F_GETFL) | O_NONBLOCK);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            TerminalSession session(input[0], output[1], TerminalSession::CharsetRule::utf8);
            // While the session runs, the output never blocks.
            if (!nonBlocking(output[1])) _exit(3);
            if (c.end == End::signal) raise(SIGUSR1);  // ends the process; the handler gives back
            session.finish(0);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.end == End::signal) {
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGUSR1);
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the output blocked while the session ran";
    }
    EXPECT_EQ(nonBlocking(output[1]), c.arrivesNonBlocking);
    for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
}

INSTANTIATE_TEST_SUITE_P(Ends, OutputBlockingMode,
                         ::testing::Values(Case{"BlockingOrderly", false, End::orderly},
                                           Case{"BlockingSignal", false, End::signal},
                                           Case{"NonBlockingOrderly", true, End::orderly},
                                           Case{"NonBlockingSignal", true, End::signal}),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Every cell in other colours than its neighbour: a frame far larger than the pipe holds.
ScreenImage busyFrame() {
    ScreenImage image{};
    for (std::size_t at = 0; at < image.size(); at += 2) {
        image[at] = 'X';
        image[at + 1] = (at / 2) % 2 == 0 ? 0x1F : 0x4E;
    }
    return image;
}

// A frame cut off at the end would leave an escape sequence open that swallows the give-back's
// first bytes, and whatever followed it (here the bell) would be lost.
TEST(SessionEnd, OutputTheReaderHasNotTakenGoesOutBeforeTheGiveBack) {
    std::array<int, 2> input{};
    std::array<int, 2> output{};
    ASSERT_EQ(pipe(input.data()), 0);
    ASSERT_EQ(pipe(output.data()), 0);
#ifdef F_SETPIPE_SZ
    fcntl(output[1], F_SETPIPE_SZ, 4096);
#endif
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(output[0]);
        {
            TerminalSession session(input[0], output[1], TerminalSession::CharsetRule::utf8);
            session.present(busyFrame(), {});
            session.bell();  // the frame, then the bell: more than the pipe takes now
            session.finish(0);
        }
        _exit(0);
    }
    close(output[1]);
    // The reader starts late: the session ends while most of the frame still waits.
    std::this_thread::sleep_for(std::chrono::milliseconds{300});
    std::string received;
    std::array<char, 4096> buffer{};
    for (ssize_t n = 0; (n = read(output[0], buffer.data(), buffer.size())) > 0;) {
        received.append(buffer.data(), static_cast<std::size_t>(n));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::size_t bellAt = received.find('\a');
    const std::size_t giveBackAt = received.rfind("\x1b[?1049l");
    ASSERT_NE(bellAt, std::string::npos) << "the output before the give-back was dropped";
    ASSERT_NE(giveBackAt, std::string::npos);
    EXPECT_LT(bellAt, giveBackAt);
    for (int fd : {input[0], input[1], output[0]}) close(fd);
}

}  // namespace
}  // namespace zorkat::terminal
