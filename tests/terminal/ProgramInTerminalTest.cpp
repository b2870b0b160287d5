// The real program in a pseudo-terminal, looked at through a terminal emulator: it shows what its
// console model holds, cell by cell, and leaves the terminal as it found it however it ends.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Cp437.h"
#include "ProgramFlow.h"
#include "ProgramStop.h"
#include "PtyProcess.h"
#include "ScreenComparison.h"
#include "ScriptedKeys.h"
#include "TextAttribute.h"
#include "TypedKeys.h"
#include "Utf8.h"

namespace zorkat::testing {
namespace {

using terminal::ColourDepth;
using terminal::Place;

// A fresh empty directory, removed again at the end.
struct ScratchDirectory {
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorkat-pty-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~ScratchDirectory() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// What the console model holds after the same keys: run in-process on scripted keys.
struct ModelState {
    ScreenImage cells{};
    Cursor cursor{};
    std::optional<int> exitStatus;  // set when the program ended instead of waiting for a key
    std::string stdoutText;
};

ModelState modelAfter(const std::string& typed, const std::filesystem::path& directory) {
    terminal::TypedKeys decoder({});
    decoder.receive(std::span(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()));
    decoder.endBurst();
    ConsoleRig rig;
    while (auto key = decoder.takeKey()) rig.keys.press(key->character, key->scan);

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    ModelState state;
    try {
        runApplication(rig.console);
        state.exitStatus = 0;
    } catch (const ScriptExhausted&) {
        // waiting for a key, as the real program is now
    } catch (const ProgramStop& stop) {
        state.exitStatus = stop.exitStatus();
        state.stdoutText = stop.stdoutText();
    }
    std::filesystem::current_path(previous);
    state.cells = rig.display.last;
    state.cursor = rig.display.lastCursor;
    return state;
}

std::string rowOf(VirtualTerminal& screen, int row) { return toUtf8(screen.rowText(row)); }

class ProgramInTerminal : public ::testing::Test {
protected:
    PtyProcess& start(PtyProgram program = {}, const std::string& typedAtOnce = {}) {
        program.path = ZORKAT_APP_PATH;
        program.workingDirectory = scratch.path.string();
        depth = program.colorterm == "truecolor" ? ColourDepth::trueColour : ColourDepth::sgr16;
        pty.emplace(program);
        if (!typedAtOnce.empty()) pty->type(typedAtOnce);  // before the program takes the terminal
        EXPECT_TRUE(pty->pumpUntil([this] { return pty->screen().onAlternateScreen(); }));
        return *pty;
    }

    // Waits until the terminal shows what the model holds after `typed`, then checks it cell by cell.
    void expectShowsModelAfter(const std::string& typed, Place origin = {1, 1}) {
        ScratchDirectory modelDirectory;
        const ModelState model = modelAfter(typed, modelDirectory.path);
        ASSERT_FALSE(model.exitStatus) << "the model ended on these keys";
        const Place cursor{origin.column + model.cursor.column - 1, origin.row + model.cursor.row - 1};
        const ScreenExpectation expectation{origin, depth, BlinkPhase::either};
        auto shown = [&] {
            return screenDifferences(pty->screen(), model.cells, expectation).empty() &&
                   pty->screen().cursor() == cursor;
        };
        pty->pumpUntil(shown);
        EXPECT_EQ(screenDifferences(pty->screen(), model.cells, expectation), std::vector<std::string>{});
        EXPECT_EQ(pty->screen().cursor(), cursor);
        EXPECT_TRUE(pty->screen().cursorVisible());
        EXPECT_TRUE(pty->screen().onAlternateScreen());
    }

    void expectTerminalGivenBack() {
        EXPECT_TRUE(sameMode(pty->terminalMode(), pty->modeBefore())) << "terminal modes not restored";
        EXPECT_FALSE(pty->screen().onAlternateScreen());
        EXPECT_TRUE(pty->screen().cursorVisible());
    }

    ScratchDirectory scratch;
    std::optional<PtyProcess> pty;
    ColourDepth depth = ColourDepth::sgr16;
};

const std::string down = "\x1b[B", up = "\x1bOA";

TEST_F(ProgramInTerminal, TitleAndMenuLookAsTheModelHoldsThem) {
    for (const char* colorterm : {"", "truecolor"}) {
        SCOPED_TRACE(colorterm);
        PtyProgram program;
        program.colorterm = colorterm;
        start(program);
        expectShowsModelAfter("");
        pty->type("x");
        expectShowsModelAfter("x");
        pty->type(down + down + " " + down);
        expectShowsModelAfter("x" + down + down + " " + down);
        pty->type(up + "\x1b[1;5B");  // SS3 and a modified arrow too
        expectShowsModelAfter("x" + down + down + " " + down + up + "\x1b[1;5B");
        pty->type("\x1b");
        EXPECT_EQ(pty->waitForExit(), 0);
    }
}

TEST_F(ProgramInTerminal, RawInputWhileRunning) {
    start();
    expectShowsModelAfter("");
    const termios mode = pty->terminalMode();
    EXPECT_EQ(mode.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(mode.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(mode.c_oflag & OPOST, 0u);
    // Ctrl-C, Ctrl-S and Ctrl-Z are keys like any other: the program neither stops nor ends.
    pty->type("\x03\x13\x1a");
    expectShowsModelAfter("\x03");
    EXPECT_FALSE(pty->exited());
}

TEST_F(ProgramInTerminal, PromptBlinksInSoftware) {
    start();
    expectShowsModelAfter("");
    ScratchDirectory modelDirectory;
    const ModelState model = modelAfter("", modelDirectory.path);
    std::optional<Place> blinking;
    for (int row = 1; row <= screenRows && !blinking; ++row) {
        for (int column = 1; column <= screenColumns && !blinking; ++column) {
            const std::size_t at = cellOffset(column, row);
            if (blinks(model.cells[at + 1]) && model.cells[at] > ' ') blinking = Place{column, row};
        }
    }
    ASSERT_TRUE(blinking) << "the title prompt blinks";
    auto glyphShown = [&] { return pty->screen().cellAt(blinking->column, blinking->row).glyph != U' '; };
    EXPECT_TRUE(pty->pumpUntil([&] { return !glyphShown(); }));
    EXPECT_TRUE(pty->pumpUntil(glyphShown));
    EXPECT_TRUE(pty->pumpUntil([&] { return !glyphShown(); }));
}

struct EndCase {
    const char* name;
    std::string keysBefore;
    std::string endKeys;
    int signal;
    int status;
};

TEST_F(ProgramInTerminal, EveryEndGivesTheTerminalBack) {
    const EndCase cases[] = {
        {"lone Esc at the menu", "x", "\x1b", 0, 0},
        {"quit key at the title", "", "\x1c", 0, 255},
        {"quit key at the menu", "x" + down, "\x1c", 0, 255},
        {"quit key while typing an answer", "x \rAl", "\x1c", 0, 255},
        {"SIGTERM", "x", "", SIGTERM, 255},
        {"SIGINT", "x", "", SIGINT, 255},
        {"SIGHUP", "x", "", SIGHUP, 255},
        {"fatal signal", "x", "", SIGSEGV, -1},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        pty->type(c.keysBefore);
        expectShowsModelAfter(c.keysBefore);
        pty->type(c.endKeys);
        if (c.signal != 0) pty->signal(c.signal);
        const std::optional<int> status = pty->waitForExit();
        ASSERT_TRUE(status);
        if (c.status >= 0) {
            EXPECT_EQ(*status, c.status);
        } else {
            EXPECT_NE(*status, 0);  // killed by the signal, or a sanitizer's report of it
        }
        expectTerminalGivenBack();
    }
}

TEST_F(ProgramInTerminal, RuntimeErrorLineIsReadableAfterTheRestore) {
    std::filesystem::create_directory(scratch.path / "ANSI.APP");  // the file cannot be created
    std::string keys = "x \r";
    for (int answer = 1; answer <= 20; ++answer) keys += "a\r";
    keys += "Y";
    ScratchDirectory modelDirectory;
    std::filesystem::create_directory(modelDirectory.path / "ANSI.APP");
    const ModelState model = modelAfter(keys, modelDirectory.path);
    ASSERT_TRUE(model.exitStatus);
    ASSERT_FALSE(model.stdoutText.empty());

    start();
    pty->type(keys);
    EXPECT_EQ(pty->waitForExit(), model.exitStatus);
    expectTerminalGivenBack();
    const std::string line = model.stdoutText.substr(0, model.stdoutText.find('\r'));
    EXPECT_EQ(rowOf(pty->screen(), 1), line);
}

TEST_F(ProgramInTerminal, ResizeBelowTheScreenAndBackLosesNoKey) {
    start();
    pty->type("x");
    expectShowsModelAfter("x");
    pty->resize(60, 20);
    EXPECT_TRUE(pty->pumpUntil([&] { return rowOf(pty->screen(), 10).find("at least 80 x 25") != std::string::npos; }));
    pty->type(down + " " + down);
    pty->resize(100, 30);
    expectShowsModelAfter("x" + down + " " + down, Place{11, 3});
    pty->resize(80, 25);
    expectShowsModelAfter("x" + down + " " + down);
}

TEST_F(ProgramInTerminal, TypeAheadOfAWholeSessionInOneWrite) {
    start();
    pty->type("x \rZed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY\x1b");
    EXPECT_EQ(pty->waitForExit(), 0);
    expectTerminalGivenBack();
    std::ifstream file(scratch.path / "ANSI.APP", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.size(), 383u);
    EXPECT_NE(written.find("\r\nALiAS: Zed\r\nABBREViATION: ZD\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\nNOTE: Hello\r\n"), std::string::npos);
}

TEST_F(ProgramInTerminal, KeysTypedBeforeTheTakeoverKeepTheirEnter) {
    // The terminal's line settings turn these CRs into LFs before the program has raw mode.
    start({}, "x \rZed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY\x1b");
    EXPECT_EQ(pty->waitForExit(), 0);
    std::ifstream file(scratch.path / "ANSI.APP", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.size(), 383u);
}

bool isStopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
}

TEST_F(ProgramInTerminal, SuspendGivesTheTerminalBackAndResumeRepaints) {
    start();
    pty->type("x" + down);
    expectShowsModelAfter("x" + down);
    pty->signal(SIGTSTP);
    EXPECT_TRUE(pty->pumpUntil([&] { return isStopped(pty->programPid()); }));
    EXPECT_TRUE(pty->pumpUntil([&] { return !pty->screen().onAlternateScreen(); }));
    expectTerminalGivenBack();
    pty->signal(SIGCONT);
    pty->type(down);  // typed while it was away, read once it is back
    expectShowsModelAfter("x" + down + down);
    EXPECT_EQ(pty->terminalMode().c_lflag & (ECHO | ICANON), 0u);
}

TEST_F(ProgramInTerminal, HangUpEndsLikeABreak) {
    start();
    pty->type("x");
    expectShowsModelAfter("x");
    pty->closeTerminal();
    EXPECT_EQ(pty->waitForExit(), 255);
}

// Standard input and output as pipes: no terminal at all.
struct PipeRun {
    int status = -1;
    std::string output;
};

PipeRun runWithPipes(const std::string& input, const std::filesystem::path& directory, const char* locale = "C.UTF-8") {
    std::array<int, 2> in{}, out{};
    if (pipe(in.data()) != 0 || pipe(out.data()) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        if (chdir(directory.c_str()) != 0) _exit(121);
        setsid();  // no controlling terminal either
        setenv("LC_ALL", locale, 1);
        execl(ZORKAT_APP_PATH, ZORKAT_APP_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    [[maybe_unused]] ssize_t written = write(in[1], input.data(), input.size());
    close(in[1]);  // the input ends here
    PipeRun run;
    std::array<char, 65536> buffer{};
    ssize_t n = 0;
    while ((n = read(out[0], buffer.data(), buffer.size())) > 0)
        run.output.append(buffer.data(), static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TEST(ProgramWithoutTerminal, ReadsKeysFromPipedInputAndWritesTheSameOutput) {
    ScratchDirectory directory;
    const PipeRun run =
        runWithPipes("x \rZed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY\x1b", directory.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(std::filesystem::file_size(directory.path / "ANSI.APP"), 383u);
    EXPECT_TRUE(run.output.starts_with("\x1b[?1049h"));
    EXPECT_TRUE(run.output.ends_with("\x1b[?1049l"));
}

TEST(ProgramWithoutTerminal, EndOfInputEndsLikeABreak) {
    ScratchDirectory directory;
    const PipeRun run = runWithPipes("x", directory.path);
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.output.find("^C"), std::string::npos);
}

TEST(ProgramWithoutTerminal, CharacterSetFollowsTheLocale) {
    ScratchDirectory directory;
    const ModelState title = modelAfter("", directory.path);
    std::uint8_t highByte = 0;
    for (std::size_t at = 0; at < title.cells.size() && highByte == 0; at += 2) {
        if (title.cells[at] >= 0x80 && title.cells[at] != 0xFF) highByte = title.cells[at];
    }
    ASSERT_NE(highByte, 0) << "the title has code page 437 art";
    std::string asUtf8;
    terminal::appendUtf8(asUtf8, cp437::toUnicode[highByte]);

    const PipeRun utf8 = runWithPipes("", directory.path, "C.UTF-8");
    EXPECT_NE(utf8.output.find(asUtf8), std::string::npos);
    const PipeRun bytes = runWithPipes("", directory.path, "C");
    EXPECT_EQ(bytes.output.find(asUtf8), std::string::npos);
    EXPECT_NE(bytes.output.find(static_cast<char>(highByte)), std::string::npos);
    for (char c : bytes.output) {
        const auto b = static_cast<std::uint8_t>(c);
        EXPECT_TRUE(b >= 32 || b == 0x1B || b == '\r' || b == '\n') << "control code " << int{b};
    }
}

}  // namespace
}  // namespace zorkat::testing
