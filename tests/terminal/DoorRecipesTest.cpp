// The door recipes of docs/door.md, each played the way its host runs the program: a pseudo-
// terminal in cooked mode, a UTF-8 locale the host ignores, plain pipes, per-node directories, the
// idle timeout, and command lines the program must refuse before it touches the terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "FileContents.h"
#include "PipeRun.h"
#include "PtyProcess.h"
#include "ScratchDirectory.h"

namespace zorkat::testing {
namespace {

using namespace std::chrono_literals;

// One whole Ansi application after the title key: the alias holds code page 437 byte 0x84 (ä).
const std::string ansiApplication =
    "x \rZ\x84"
    "d\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY";

// Glyphs went out as code page 437 bytes: some bytes above 127, and none of UTF-8's encodings of
// the box-drawing and block characters (E2 94 80 to E2 97 BF) that the pictures are made of.
bool sentAsCp437(const std::string& bytes) {
    bool high = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto b = static_cast<std::uint8_t>(bytes[at]);
        if (b >= 0x80) high = true;
        if (b == 0xE2 && at + 1 < bytes.size()) {
            const auto next = static_cast<std::uint8_t>(bytes[at + 1]);
            if (next >= 0x94 && next <= 0x97) return false;
        }
    }
    return high;
}
bool sentAsUtf8(const std::string& bytes) { return bytes.find("\xE2\x96") != std::string::npos; }

class DoorRecipes : public ::testing::Test {
protected:
    PtyProcess& startDoor(PtyProgram program, EmulatedTerminal terminal = {}) {
        program.path = ZORKAT_APP_PATH;
        program.workingDirectory = scratch.path.string();
        pty.emplace(program, terminal);
        EXPECT_TRUE(pty->pumpUntil([this] { return pty->screen().onAlternateScreen(); }));
        return *pty;
    }
    bool waitForFile(const std::filesystem::path& file) {
        return pty->pumpUntil([&] { return std::filesystem::exists(file) && std::filesystem::file_size(file) == 383; });
    }
    void expectTerminalGivenBack() {
        EXPECT_TRUE(sameMode(pty->terminalMode(), pty->modeBefore())) << "terminal modes not restored";
        EXPECT_FALSE(pty->screen().onAlternateScreen());
    }

    ScratchDirectory scratch{"door"};
    std::optional<PtyProcess> pty;
};

TEST_F(DoorRecipes, PtyCookedNoLocaleCp437WithHangUp) {
    PtyProgram program;
    program.locale = "";  // no locale variable at all
    program.term = "pc3";
    PtyProcess& door = startDoor(program, {Decoding::singleByte});  // a code page 437 terminal, which says so
    EXPECT_NE(door.modeBefore().c_lflag & ICANON, 0u) << "the host leaves the terminal cooked";
    door.type(ansiApplication);
    ASSERT_TRUE(waitForFile(scratch.path / "ANSI.APP"));
    EXPECT_TRUE(sentAsCp437(door.output()));

    // The host hangs up: SIGHUP, and SIGTERM five seconds later if the door is still there.
    door.type("\r");  // back on the menu, halfway into nothing
    door.signal(SIGHUP);
    const auto status = door.waitForExit(5s);
    ASSERT_TRUE(status) << "still running when the host's SIGTERM would come";
    EXPECT_EQ(*status, 255);
    expectTerminalGivenBack();
    const std::string file = readFile(scratch.path / "ANSI.APP");
    EXPECT_NE(file.find("ALiAS: Z\x84"
                        "d\r\n"),
              std::string::npos)
        << "typed byte read as code page 437";
}

TEST_F(DoorRecipes, PtyUtf8LocaleWithCharsetCp437) {
    PtyProgram program;
    program.locale = "C.UTF-8";
    program.term = "ansi-bbs";
    program.arguments = {"--charset=cp437"};
    PtyProcess& door = startDoor(program);
    door.type(ansiApplication);
    ASSERT_TRUE(waitForFile(scratch.path / "ANSI.APP"));
    door.type("\x1b");
    EXPECT_EQ(door.waitForExit(), 0);
    EXPECT_TRUE(sentAsCp437(door.output()));
    expectTerminalGivenBack();
    EXPECT_NE(readFile(scratch.path / "ANSI.APP")
                  .find("ALiAS: Z\x84"
                        "d\r\n"),
              std::string::npos);
}

TEST_F(DoorRecipes, IdleTimeoutRingsThenEndsLikeAHangUp) {
    PtyProgram program;
    program.arguments = {"--idle-timeout=11"};
    const auto started = std::chrono::steady_clock::now();
    PtyProcess& door = startDoor(program);
    EXPECT_TRUE(door.pumpUntil([&] { return door.screen().bells() > 0; }, 8s)) << "the bell ten seconds before";
    EXPECT_FALSE(door.exited());
    EXPECT_EQ(door.waitForExit(), 255);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 11s);
    expectTerminalGivenBack();
}

TEST_F(DoorRecipes, IdleTimeoutCountsFromTheLastKey) {
    PtyProgram program;
    program.arguments = {"--idle-timeout=2"};
    PtyProcess& door = startDoor(program);
    door.type("x");
    for (int i = 0; i < 8; ++i) {  // four seconds of keys, each well within the timeout
        door.pumpUntil([] { return false; }, std::chrono::seconds{0});
        std::this_thread::sleep_for(500ms);
        door.type("\x1b[B");
        ASSERT_FALSE(door.exited()) << "ended while keys kept coming, after key " << i;
    }
    EXPECT_EQ(door.waitForExit(10s), 255);
    EXPECT_EQ(door.screen().bells(), 0) << "no warning bell for a timeout of ten seconds or less";
}

TEST_F(DoorRecipes, BadCommandLineLeavesTheTerminalAlone) {
    PtyProgram program;
    program.path = ZORKAT_APP_PATH;
    program.workingDirectory = scratch.path.string();
    program.arguments = {"--charset=latin1"};
    PtyProcess door(program);
    EXPECT_EQ(door.waitForExit(), 64);
    EXPECT_TRUE(sameMode(door.terminalMode(), door.modeBefore()));
    EXPECT_FALSE(door.screen().onAlternateScreen());
    EXPECT_TRUE(door.output().starts_with(
        "zorkat-app: bad value 'latin1' for --charset (auto, utf8, cp437 or locale)\r\nUsage: zorkat-app "))
        << door.output();
    EXPECT_EQ(door.output().find('\x1b'), std::string::npos) << "not one control sequence";
}

TEST_F(DoorRecipes, PlainPipes) {
    const auto archive = scratch.path / "applications";
    PipeProgram door{
        {ZORKAT_APP_PATH, "--charset=cp437", "--archive=" + archive.string()}, {}, "C.UTF-8", scratch.path};
    const PipeRun run = runThroughPipes(door, ansiApplication + "\x1b");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(sentAsCp437(run.output));
    EXPECT_TRUE(run.errors.empty()) << run.errors;
    const std::string file = readFile(scratch.path / "ANSI.APP");
    EXPECT_EQ(file.size(), 383u);
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(archive), {}), 1);
    EXPECT_EQ(readFile(std::filesystem::directory_iterator(archive)->path()), file);

    // Alt-P (ESC P, as Alt-], Alt-X, Alt-^ and Alt-_ open a terminal's string) and the keys after it
    // in the same read: only the Alt-key is dropped; the answers typed after it are kept.
    std::filesystem::remove(scratch.path / "ANSI.APP");
    const PipeRun altKey = runThroughPipes(door, "x \r\x1bP" + ansiApplication.substr(3) + "\x1b");
    EXPECT_EQ(altKey.status, 0);
    EXPECT_EQ(readFile(scratch.path / "ANSI.APP"), file);

    // A caller gone in the middle of a form: the end of input ends it like a hang-up.
    const PipeRun gone = runThroughPipes(door, "x \rHalf an answ");
    EXPECT_EQ(gone.status, 255);
}

TEST_F(DoorRecipes, CharsetOptionOverridesTheLocale) {
    struct Case {
        std::optional<std::string> locale;
        std::vector<std::string> options;
        bool utf8;
    };
    const std::vector<Case> cases{
        {"C.UTF-8", {}, true},
        {"C.UTF-8", {"--charset=auto"}, true},
        {"C.UTF-8", {"--charset=cp437"}, false},
        {"C", {}, false},
        {"C", {"--charset=utf8"}, true},
        {std::nullopt, {}, false},
        {std::nullopt, {"--charset", "utf8"}, true},
        {"C.UTF-8", {"--charset=locale"}, true},
        {"C", {"--charset=locale"}, false},
    };
    for (const Case& c : cases) {
        PipeProgram door{{ZORKAT_APP_PATH}, {}, c.locale, scratch.path};
        door.command.insert(door.command.end(), c.options.begin(), c.options.end());
        const PipeRun run = runThroughPipes(door, "");
        SCOPED_TRACE(c.locale.value_or("(no locale)") + (c.options.empty() ? "" : " " + c.options.back()));
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(sentAsUtf8(run.output), c.utf8);
        EXPECT_EQ(sentAsCp437(run.output), !c.utf8);
    }
}

// The wrappers' system log, caught by a `logger` of the test's own put first on the PATH: one line
// of its arguments for each call.
class WrapperLog {
public:
    explicit WrapperLog(const std::filesystem::path& directory) : bin_(directory / "bin"), lines_(directory / "log") {
        std::filesystem::create_directories(bin_);
        std::ofstream(bin_ / "logger") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << lines_.string() << "'\n";
        std::filesystem::permissions(bin_ / "logger", std::filesystem::perms::owner_all);
    }
    [[nodiscard]] std::pair<std::string, std::string> path() const {
        return {"PATH", bin_.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    }
    // The lines logged so far, and forgets them.
    std::string take() {
        std::string text = std::filesystem::exists(lines_) ? readFile(lines_) : "";
        std::filesystem::remove(lines_);
        return text;
    }

private:
    std::filesystem::path bin_, lines_;
};

std::filesystem::perms permissionsOf(const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions();
}
constexpr auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
constexpr auto ownerOnlyDirectory = std::filesystem::perms::owner_all;

TEST_F(DoorRecipes, PerNodeDirectoriesAndOneArchive) {
    WrapperLog log(scratch.path / "log");
    auto door = [&](const std::string& node) {
        return PipeProgram{{"/bin/sh", ZORKAT_DOOR_SCRIPT, node},
                           {{"ZORKAT_APP", ZORKAT_APP_PATH}, {"ZORKAT_HOME", scratch.path.string()}, log.path()},
                           std::nullopt,
                           scratch.path};
    };
    const mode_t startersMask = ::umask(022);  // what a door host usually passes on
    const PipeRun first = runThroughPipes(door("1"), ansiApplication + "\x1b");
    const PipeRun second = runThroughPipes(door("2"), ansiApplication + "\x1b");
    ::umask(startersMask);
    EXPECT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_TRUE(sentAsCp437(first.output));
    EXPECT_EQ(std::filesystem::file_size(scratch.path / "node1" / "ANSI.APP"), 383u);
    EXPECT_EQ(std::filesystem::file_size(scratch.path / "node2" / "ANSI.APP"), 383u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path / "applications"), {}), 2);
    // A candidate's name and phone number are for the door's user alone.
    EXPECT_EQ(permissionsOf(scratch.path / "node1"), ownerOnlyDirectory);
    EXPECT_EQ(permissionsOf(scratch.path / "node1" / "ANSI.APP"), ownerOnly);
    EXPECT_EQ(log.take(),
              "-t zorkat-app -p user.info -- node 1: status 0 (Esc on the menu), wrote ANSI.APP\n"
              "-t zorkat-app -p user.info -- node 2: status 0 (Esc on the menu), wrote ANSI.APP\n");

    // A node's files stay from caller to caller: only what this session wrote is named.
    EXPECT_EQ(runThroughPipes(door("1"), "x\x1b").status, 0);
    EXPECT_EQ(runThroughPipes(door("1"), ansiApplication + "\x1b").status, 0);
    EXPECT_EQ(log.take(),
              "-t zorkat-app -p user.info -- node 1: status 0 (Esc on the menu), wrote nothing\n"
              "-t zorkat-app -p user.info -- node 1: status 0 (Esc on the menu), wrote ANSI.APP\n");

    // A file error, which the caller alone saw before, reaches the sysop too.
    std::filesystem::create_directories(scratch.path / "node3" / "VGA.APP");
    const PipeRun failed = runThroughPipes(door("3"), "x  \r" + ansiApplication.substr(3) + ansiApplication.substr(3));
    EXPECT_EQ(failed.status, 5);
    EXPECT_EQ(log.take(),
              "-t zorkat-app -p user.err -- node 3: status 5 (runtime error 5, access denied), wrote ANSI.APP\n");

    for (const char* bad : {"", "x", "01", "1;rm"}) {
        const PipeRun refused = runThroughPipes(door(bad), "");
        EXPECT_EQ(refused.status, 64) << bad;
        EXPECT_TRUE(refused.output.empty());
    }
}

// The door host's signals reach the program through the wrapper that stays to log the end.
TEST_F(DoorRecipes, TheDoorWrapperHandsSignalsOnToTheProgram) {
    WrapperLog log(scratch.path / "log");
    const PipeProgram door{{"/bin/sh", ZORKAT_DOOR_SCRIPT, "4"},
                           {{"ZORKAT_APP", ZORKAT_APP_PATH}, {"ZORKAT_HOME", scratch.path.string()}, log.path()},
                           std::nullopt,
                           scratch.path};
    const auto status = exitStatusWithin(
        door,
        [] {
            const pid_t wrapper = getpid();
            if (fork() == 0) {
                usleep(500'000);
                kill(wrapper, SIGTERM);
                _exit(0);
            }
            const int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, 1);
        },
        std::chrono::seconds{10});
    EXPECT_EQ(status, std::optional<int>{255});
    EXPECT_EQ(log.take(),
              "-t zorkat-app -p user.info -- node 4: status 255 (break, hang-up or idle timeout), wrote nothing\n");
}

// Recipe 1 through the wrapper: the program has the terminal while the wrapper waits for it, and
// the host's SIGHUP to the wrapper reaches it.
TEST_F(DoorRecipes, TheDoorWrapperInAPseudoTerminalWithHangUp) {
    WrapperLog log(scratch.path / "log");
    // The terminal's program inherits this process's environment: the settings are set for its start.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    const std::pair<std::string, std::string> settings[] = {
        {"ZORKAT_APP", ZORKAT_APP_PATH}, {"ZORKAT_HOME", scratch.path.string()}, log.path()};
    for (const auto& [name, value] : settings) ::setenv(name.c_str(), value.c_str(), 1);
    PtyProgram program;
    program.path = "/bin/sh";
    program.arguments = {ZORKAT_DOOR_SCRIPT, "1"};
    program.locale = "";
    program.term = "pc3";
    program.workingDirectory = scratch.path.string();
    pty.emplace(program, EmulatedTerminal{Decoding::singleByte});
    ::unsetenv("ZORKAT_APP");
    ::unsetenv("ZORKAT_HOME");
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(pty->pumpUntil([this] { return pty->screen().onAlternateScreen(); }));
    pty->type(ansiApplication);
    ASSERT_TRUE(waitForFile(scratch.path / "node1" / "ANSI.APP"));
    pty->type("\r");
    pty->signal(SIGHUP);
    EXPECT_EQ(pty->waitForExit(5s), std::optional<int>{255});
    expectTerminalGivenBack();
    EXPECT_EQ(log.take(),
              "-t zorkat-app -p user.info -- node 1: status 255 (break, hang-up or idle timeout), wrote ANSI.APP\n");
}

// The session wrapper of the SSH and telnet recipes: private directories, one line logged.
TEST_F(DoorRecipes, TheSessionWrapperKeepsItsFilesPrivateAndLogsTheSession) {
    WrapperLog log(scratch.path / "log");
    const PipeProgram session{{"/bin/sh", ZORKAT_SESSION_SCRIPT, "cp437"},
                              {{"ZORKAT_APP", ZORKAT_APP_PATH}, {"ZORKAT_HOME", scratch.path.string()}, log.path()},
                              std::nullopt,
                              scratch.path};
    const mode_t startersMask = ::umask(022);
    const PipeRun run = runThroughPipes(session, ansiApplication + "\x1b");
    ::umask(startersMask);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(permissionsOf(scratch.path / "sessions"), ownerOnlyDirectory);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path / "sessions"));
    const std::string line = log.take();
    EXPECT_TRUE(line.starts_with("-t zorkat-app -p user.info -- session ")) << line;
    EXPECT_TRUE(line.ends_with(": status 0 (Esc on the menu), wrote ANSI.APP\n")) << line;
}

TEST_F(DoorRecipes, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "--version"}) {
        const PipeRun run = runThroughPipes(PipeProgram{{ZORKAT_APP_PATH, option}, {}, "C.UTF-8", scratch.path}, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.output.starts_with(option == std::string("--help") ? "Usage: zorkat-app" : "zorkat-app "));
        EXPECT_TRUE(run.errors.empty());
    }
    const PipeRun bad = runThroughPipes(PipeProgram{{ZORKAT_APP_PATH, "--idle-timeout=-1"}, {}, "C", scratch.path}, "");
    EXPECT_EQ(bad.status, 64);
    EXPECT_TRUE(bad.output.empty()) << "nothing reaches the caller";
    EXPECT_TRUE(bad.errors.starts_with("zorkat-app: bad value '-1' for --idle-timeout")) << bad.errors;
}

}  // namespace
}  // namespace zorkat::testing
