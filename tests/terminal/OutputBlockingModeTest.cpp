// The output's blocking mode is left as the program found it, whichever way the program ends: an
// output that came non-blocking stays so, a blocking one is blocking again. The session runs in a
// child; the pipe's description, shared with the test, shows what it left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <ostream>
#include <string>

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

}  // namespace
}  // namespace zorkat::terminal
