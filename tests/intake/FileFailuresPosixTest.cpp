// File failures on a POSIX file system: each stops the program with its error number at the step
// that failed, and files written before it stay.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "IntakeFixtures.h"

namespace zorkat {
namespace {

using testing::fullPassAnswers;
using testing::readFile;
using testing::tagKinds;

constexpr long noLimit = -1;
constexpr const char* olderFile = "an older file\r\n";

void writeOlderFile(const char* file) { std::ofstream(file, std::ios::binary) << olderFile; }

struct FailureCase {
    const char* name;
    const char* failingFile;  // ANSI.APP is written first, then VGA.APP
    void (*prepare)(const char* file);
    long fileSizeLimit;  // bytes any one file may grow to, or noLimit
    int status;
    const char* line;
};

class FileFailure : public testing::Session, public ::testing::WithParamInterface<FailureCase> {
protected:
    // The run in a child process whose files may not grow past `limit` bytes. The child starts with
    // SIGXFSZ at its default action, which would kill it at the limit.
    int runUnderFileSizeLimit(long limit) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit fileSize{};
            ::getrlimit(RLIMIT_FSIZE, &fileSize);
            fileSize.rlim_cur = static_cast<rlim_t>(limit);
            if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ::_exit(254);
            const int status = run();
            if (::write(pipeEnds[1], stopLine.data(), stopLine.size()) < 0) ::_exit(253);
            ::_exit(status);
        }
        ::close(pipeEnds[1]);
        char buffer[256];
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
            stopLine.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipeEnds[0]);
        int waitStatus = 0;
        ::waitpid(child, &waitStatus, 0);
        EXPECT_TRUE(WIFEXITED(waitStatus)) << "killed by signal " << WTERMSIG(waitStatus);
        return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    }
};

TEST_P(FileFailure, StopsWithItsNumberAtItsPlaceAndKeepsEarlierFiles) {
    const FailureCase& c = GetParam();
    if (c.prepare != nullptr) c.prepare(c.failingFile);
    tagKinds(rig.keys, {ApplicationKind::Ansi, ApplicationKind::Vga});
    // Longer answers for VGA.APP, so a size limit can let ANSI.APP through and stop VGA.APP.
    rig.keys.type("\r").type(fullPassAnswers("a")).type("Y");
    rig.keys.type(fullPassAnswers("b-a-longer-answer-than-the-first-file-had-")).type("Y\x1b");
    const int status = c.fileSizeLimit == noLimit ? run() : runUnderFileSizeLimit(c.fileSizeLimit);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(stopLine, c.line);
    if (std::string(c.failingFile) == "VGA.APP") {
        const std::string earlier = readFile("ANSI.APP");
        EXPECT_EQ(std::count(earlier.begin(), earlier.end(), '\n'), 21);
        EXPECT_NE(earlier.find("\r\nALiAS: a1\r\n"), std::string::npos);
    } else {
        EXPECT_FALSE(testing::fileExists("VGA.APP"));  // the kinds still waiting are lost
    }
    // A file cut short never takes the name: the older file stays, and no temporary file is left.
    if (c.prepare == writeOlderFile) {
        EXPECT_EQ(readFile(c.failingFile), olderFile);
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(".", ignored)) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
    }
}

void makeDirectory(const char* file) { std::filesystem::create_directory(file); }
void removeCurrentDirectory(const char*) { std::filesystem::remove_all(std::filesystem::current_path()); }
void makeFifo(const char* file) { ASSERT_EQ(::mkfifo(file, 0600), 0); }

// A full disk is met as a file-size limit: the write fails with EFBIG, as on a full disk with ENOSPC.
INSTANTIATE_TEST_SUITE_P(Cases, FileFailure,
                         ::testing::Values(FailureCase{"NoRoomForTheBanner", "ANSI.APP", writeOlderFile, 0, 101,
                                                       "Runtime error 101 at 0014:0002.\r\n"},
                                           FailureCase{"NoRoomForAnAnswerLine", "ANSI.APP", writeOlderFile, 100, 101,
                                                       "Runtime error 101 at 0014:0003.\r\n"},
                                           FailureCase{"NoRoomAfterAFileWritten", "VGA.APP", writeOlderFile, 600, 101,
                                                       "Runtime error 101 at 0014:0003.\r\n"},
                                           FailureCase{"Directory", "ANSI.APP", makeDirectory, noLimit, 5,
                                                       "Runtime error 005 at 0014:0001.\r\n"},
                                           FailureCase{"DirectoryAfterAFileWritten", "VGA.APP", makeDirectory, noLimit,
                                                       5, "Runtime error 005 at 0014:0001.\r\n"},
                                           FailureCase{"CurrentDirectoryRemoved", "ANSI.APP", removeCurrentDirectory,
                                                       noLimit, 3, "Runtime error 003 at 0014:0001.\r\n"},
                                           FailureCase{"FifoWithoutReader", "VGA.APP", makeFifo, noLimit, 152,
                                                       "Runtime error 152 at 0014:0001.\r\n"}),
                         [](const auto& p) { return std::string(p.param.name); });

using ReadOnlyFile = testing::Session;

TEST_F(ReadOnlyFile, IsAccessDeniedUnlessRoot) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    std::ofstream(scratch + "/ANSI.APP") << "keep";
    std::filesystem::permissions("ANSI.APP", std::filesystem::perms::owner_read);
    tagKinds(rig.keys, {ApplicationKind::Ansi});
    rig.keys.type("\r").type(fullPassAnswers("a")).type("Y\x1b");
    EXPECT_EQ(run(), 5);
    EXPECT_EQ(readFile("ANSI.APP"), "keep");
}

}  // namespace
}  // namespace zorkat
