// The POSIX file writer against the real file system: a file is never torn, whoever ends the
// writer and whenever; it replaces what the name holds, and writes in place only where it must.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "FileOutput.h"
#include "IntakeFixtures.h"

namespace zorkat {
namespace {

using testing::readFile;

constexpr const char* olderFile = "an older, complete file\r\n";

void writeFile(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

mode_t modeOf(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(::lstat(name.c_str(), &status), 0) << name;
    return status.st_mode;
}

// The names in the current directory.
std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes "line N" lines through one FileOutput, in a child process that a signal ends after
// `linesBeforeDeath` of them: the writer's own steps, cut where a signal from outside or a crash
// could cut them. Returns the child's wait status.
int writeAndDie(bool replacing, int linesBeforeDeath, int signal) {
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        FileOutput file;
        const std::uint8_t created = replacing ? file.create("ANSI.APP") : file.createNew(".", [](int attempt) {
            return attempt == 1 ? std::string("COPY.APP") : std::string();
        });
        if (created != 0) ::_exit(1);
        for (int line = 1; line <= linesBeforeDeath; ++line) {
            if (file.write("line " + std::to_string(line) + "\r\n") != 0) ::_exit(2);
        }
        std::signal(signal, SIG_DFL);
        ::raise(signal);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

class FileOutputPosix : public testing::InScratchDirectory {};

TEST_F(FileOutputPosix, AWriterEndedMidwayLeavesTheNameAsItWas) {
    for (const int signal : {SIGUSR1, SIGALRM, SIGXCPU, SIGSEGV, SIGKILL}) {
        for (const int lines : {0, 9}) {
            SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(lines) + " lines");
            writeFile("ANSI.APP", olderFile);
            const int status = writeAndDie(true, lines, signal);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
            EXPECT_EQ(readFile("ANSI.APP"), olderFile);
            // The copy of an archive: no name at all rather than part of a file.
            ASSERT_FALSE(WIFEXITED(writeAndDie(false, lines, signal)));
            EXPECT_FALSE(testing::fileExists("COPY.APP"));
            for (const auto& name : entries()) std::filesystem::remove(name);  // the dead writers' temporaries
        }
    }
}

TEST_F(FileOutputPosix, ReplacesTheNameKeepingTheOldModeAndNotFollowingALink) {
    const mode_t previousMask = ::umask(027);
    struct Case {
        const char* name;
        void (*prepare)();
        mode_t mode;  // of the file written
    };
    const Case cases[] = {
        {"new file: 0666 less the umask", [] {}, 0640},
        {"older file: its mode", [] { writeFile("ANSI.APP", olderFile), ::chmod("ANSI.APP", 0604); }, 0604},
        {"symbolic link: replaced",
         [] { writeFile("target", "kept"), std::filesystem::create_symlink("target", "ANSI.APP"); }, 0640},
        {"dangling link: replaced", [] { std::filesystem::create_symlink("no/such/dir/x", "ANSI.APP"); }, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        FileOutput file;
        ASSERT_EQ(file.create("ANSI.APP"), 0);
        ASSERT_EQ(file.write("new\r\n"), 0);
        ASSERT_EQ(file.close(), 0);
        EXPECT_EQ(readFile("ANSI.APP"), "new\r\n");
        EXPECT_EQ(modeOf("ANSI.APP"), S_IFREG | c.mode);
        if (testing::fileExists("target")) {
            EXPECT_EQ(readFile("target"), "kept");
        }
        for (const auto& name : entries()) EXPECT_TRUE(name == "ANSI.APP" || name == "target") << name << " left";
        for (const auto& name : entries()) std::filesystem::remove(name);
    }
    ::umask(previousMask);
}

// A writable file in a directory that takes no new file: written in place, as ever. A stranger
// holding the file's lock (`flock -s ANSI.APP sleep 600`) keeps the writer only briefly.
TEST_F(FileOutputPosix, WritesInPlaceWhereTheDirectoryRefusesANewFile) {
    struct Case {
        const char* why;
        std::string name;
        bool needsOrdinaryUser;
    };
    const Case cases[] = {
        // No room beside it for the longer temporary name, which any user meets.
        {"name too long for a temporary", std::string(250, 'A'), false},
        {"read-only directory", "ro/ANSI.APP", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.needsOrdinaryUser && ::geteuid() == 0) continue;  // root creates files anywhere
        std::filesystem::create_directory("ro");
        writeFile(c.name, olderFile);
        if (c.needsOrdinaryUser) ::chmod("ro", 0555);
        const auto inode = [&] {
            struct stat status {};
            ::stat(c.name.c_str(), &status);
            return status.st_ino;
        };
        const ino_t before = inode();
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t stranger = ::fork();
        if (stranger == 0) {
            const int fd = ::open(c.name.c_str(), O_RDONLY);
            if (fd < 0 || ::flock(fd, LOCK_SH) != 0) ::_exit(1);
            [[maybe_unused]] auto told = ::write(started[1], "+", 1);
            ::pause();
            ::_exit(0);
        }
        char told = 0;
        ASSERT_EQ(::read(started[0], &told, 1), 1);
        ::close(started[0]);
        ::close(started[1]);
        // The writer, where a wait without end would meet the alarm's default action.
        const pid_t writer = ::fork();
        if (writer == 0) {
            ::alarm(60);
            FileOutput file;
            if (file.create(c.name) != 0 || file.write("new\r\n") != 0 || file.close() != 0) ::_exit(1);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(writer, &status, 0);
        ::kill(stranger, SIGKILL);
        ::waitpid(stranger, nullptr, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        EXPECT_EQ(readFile(c.name), "new\r\n");
        EXPECT_EQ(inode(), before) << "not written in place";
        ::chmod("ro", 0755);
        std::filesystem::remove_all("ro");
        std::filesystem::remove(c.name);
    }
}

// Runs `body` in a child process and answers its exit status (-1 if a signal ended it).
template <typename Body>
int inChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A temporary file that cannot be made for any other reason than a directory refusing new files
// (here: no descriptor left for it) is an error, and the old file stays as it was, whole.
TEST_F(FileOutputPosix, NoDescriptorForTheTemporaryIsAnErrorThatLeavesTheFileAlone) {
    writeFile("ANSI.APP", olderFile);
    const int status = inChild([] {
        rlimit few{64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return 254;
        int last = -1;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) last = fd;
        if (errno != EMFILE || last < 0) return 253;
        ::close(last);  // room for the old file, none for the temporary beside it
        FileOutput file;
        const std::uint8_t created = file.create("ANSI.APP");
        if (created != 0) return static_cast<int>(created);
        (void)file.write("part of a new f");
        return 0;
    });
    EXPECT_EQ(status, 4) << "too many open files";
    EXPECT_EQ(readFile("ANSI.APP"), olderFile);
}

// Written in place (no temporary file can be made beside it), a file that cannot be completed
// (here under a file-size limit) gets its old contents back: the name holds the old complete file
// or the new complete one.
TEST_F(FileOutputPosix, AFileWrittenInPlaceThatCannotBeCompletedGetsItsOldContentsBack) {
    const std::string name(250, 'A');  // too long for a temporary name beside it
    writeFile(name, olderFile);
    const std::string longer(100, 'n');
    const int status = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit fileSize{64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 254;
        FileOutput file;
        if (file.create(name) != 0) return 253;
        if (file.write("new\r\n") != 0) return 252;
        return static_cast<int>(file.write(longer));
    });
    EXPECT_EQ(status, 101) << "disk full";
    EXPECT_EQ(readFile(name), olderFile);
    // Ended by a stop on the way (the step's failure unwinds): the same.
    const int unwound = inChild([&] {
        FileOutput file;
        if (file.create(name) != 0 || file.write("new, never closed\r\n") != 0) return 253;
        return 0;
    });
    EXPECT_EQ(unwound, 0);
    EXPECT_EQ(readFile(name), olderFile);
    std::filesystem::remove(name);
}

}  // namespace
}  // namespace zorkat
