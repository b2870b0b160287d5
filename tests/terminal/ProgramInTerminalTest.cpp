// The real program in a pseudo-terminal, looked at through a terminal emulator: it shows what its
// console model holds, cell by cell, and leaves the terminal as it found it however it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Cp437.h"
#include "GlyphEncoding.h"
#include "PipeRun.h"
#include "ProgramFlow.h"
#include "ProgramStop.h"
#include "PtyProcess.h"
#include "ScratchDirectory.h"
#include "ScreenComparison.h"
#include "ScreenFit.h"
#include "ScreenModes.h"
#include "ScriptedKeys.h"
#include "TextAttribute.h"
#include "TypedKeys.h"
#include "Utf8.h"

namespace zorkat::testing {
namespace {

using terminal::ColourDepth;
using terminal::Place;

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
    while (auto key = decoder.takeKey()) rig.keys.press(key->character, key->scan, key->mark);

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
    PtyProcess& start(PtyProgram program = {}, const std::string& typedAtOnce = {}, EmulatedTerminal terminal = {}) {
        program.path = ZORKAT_APP_PATH;
        program.workingDirectory = scratch.path.string();
        depth = program.colorterm == "truecolor" ? ColourDepth::trueColour : ColourDepth::sgr16;
        pty.emplace(program, terminal);
        if (!typedAtOnce.empty()) pty->type(typedAtOnce);  // before the program takes the terminal
        EXPECT_TRUE(pty->pumpUntil([this] { return pty->screen().onAlternateScreen(); }));
        return *pty;
    }

    // Waits until the terminal shows what the model holds after `typed`, then checks it cell by cell.
    void expectShowsModelAfter(const std::string& typed, Place origin = {1, 1}) {
        ScratchDirectory modelDirectory;
        const ModelState model = modelAfter(typed, modelDirectory.path);
        ASSERT_FALSE(model.exitStatus) << "the model ended on these keys";
        expectShows(model, origin);
    }

    // The same in a window of `rows` rows, 20 to 24: the rows the fit rule chooses, the cursor's
    // among them. Answers the screen's first row shown.
    int expectShowsViewOfModelAfter(const std::string& typed, int rows) {
        ScratchDirectory modelDirectory;
        const ModelState model = modelAfter(typed, modelDirectory.path);
        EXPECT_FALSE(model.exitStatus) << "the model ended on these keys";
        const auto view = terminal::rowsToShow(model.cells, model.cursor, terminal::TerminalSize{80, rows});
        EXPECT_TRUE(view);
        if (!view || model.exitStatus) return 0;
        EXPECT_TRUE(model.cursor.row >= view->first && model.cursor.row < view->first + rows);
        expectShows(model, Place{1, 2 - view->first});
        return view->first;
    }

    void expectShows(const ModelState& model, Place origin) {
        const Place cursor{origin.column + model.cursor.column - 1, origin.row + model.cursor.row - 1};
        const ScreenExpectation expectation{origin, depth, BlinkPhase::either};
        auto shown = [&] {
            // The cursor is shown last in a frame, possibly in a later read than its cells.
            return screenDifferences(pty->screen(), model.cells, expectation).empty() &&
                   pty->screen().cursor() == cursor && pty->screen().cursorVisible();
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
        // The cursor colour set at the take-over is given back, after the last time it was set.
        const std::string& output = pty->output();
        const std::size_t set = output.rfind(terminal::cursorColourSet),
                          reset = output.rfind(terminal::cursorColourReset);
        EXPECT_NE(reset, std::string::npos) << "the terminal's own cursor colour not asked back";
        if (set != std::string::npos) {
            EXPECT_GT(reset, set);
        }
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

// Every screen of every kind (title, menu, form, review, correction) in a window of 24 rows (as
// most terminals open) and of 20 (the fewest shown): the view holds the cursor's row and the rows
// around it, cell by cell as the model has them, never the notice. In 80 x 24 nothing scrolls
// while the cursor stays off row 25 (two Enters on an empty correction number take it there).
TEST_F(ProgramInTerminal, EveryScreenOfEveryKindShowsInTwentyFourAndTwentyRows) {
    for (const int rows : {24, 20}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        PtyProgram program;
        program.rows = rows;
        start(program);
        std::string typed;
        auto typeAndCompare = [&](const std::string& keys, bool cursorOnRow25 = false) {
            pty->type(keys);
            typed += keys;
            const int first = expectShowsViewOfModelAfter(typed, rows);
            if (rows == 24) {
                EXPECT_EQ(first, cursorOnRow25 ? 2 : 1) << "after " << typed.size() << " keys";
            }
            for (int row = 1; row <= rows; ++row)
                EXPECT_EQ(rowOf(pty->screen(), row).find("at least 80 x 25"), std::string::npos);
        };
        typeAndCompare("");
        typeAndCompare("x");
        typeAndCompare(down + down + up + up);
        typeAndCompare("      \r");  // all six kinds tagged
        for (int kind = 0; kind < 6; ++kind) {
            SCOPED_TRACE("kind " + std::to_string(kind));
            for (int answer = 1; answer <= 20; ++answer) typeAndCompare("a\r");  // the last one: the review

            typeAndCompare("N");           // the correction's prompt
            typeAndCompare("\r\r", true);  // no number yet: the cursor goes down to row 25
            typeAndCompare("0\r");         // selects nothing: the review again
            typeAndCompare("N");
            typeAndCompare("3\r");  // question 3 alone, on its form
            typeAndCompare("b\r");  // the review
            typeAndCompare("Y");    // the next form, or the menu after the last
        }
        pty->type("\x1b");
        EXPECT_EQ(pty->waitForExit(), 0);
    }
}

std::string sourceFile(const std::string& relative) {
    std::ifstream file(std::string(ZORKAT_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The worked example's keys as the candidate types them: one answer (up to its Enter) a step, the
// title's key, the menu's keys and the review's Y steps of their own; the closing Esc left out.
std::vector<std::string> workedExampleSteps() {
    std::string keys = sourceFile("tests/pipe/WorkedExample.keys");
    EXPECT_TRUE(keys.ends_with("Y\x1b"));
    keys.resize(keys.size() - 1);
    std::vector<std::string> steps{"x", " "};
    std::string step;
    for (const char key : keys.substr(2)) {
        step += key;
        if (key == '\r' || key == 'Y') steps.push_back(std::exchange(step, {}));
    }
    return steps;
}

std::string fileIn(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// tmux's pane in an 80 x 24 window is 80 x 23 (its status line), GNU screen's with a caption line
// too, and a terminal's window with a menu bar may be lower still: the worked example completes
// in each, with the cursor's row and the typed text in view after every answer.
TEST_F(ProgramInTerminal, TheWorkedExampleCompletesInTwentyThreeTwentyTwoAndTwentyRows) {
    const std::string expected = sourceFile("tests/pipe/WorkedExample.ANSI.APP");
    ASSERT_EQ(expected.size(), 383U);
    for (const int rows : {23, 22, 20}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        std::filesystem::remove(scratch.path / "ANSI.APP");
        PtyProgram program;
        program.rows = rows;
        start(program);
        std::string typed;
        for (const std::string& step : workedExampleSteps()) {
            pty->type(step);
            typed += step;
            expectShowsViewOfModelAfter(typed, rows);
        }
        pty->type("\x1b");
        EXPECT_EQ(pty->waitForExit(), 0);
        EXPECT_EQ(fileIn(scratch.path / "ANSI.APP"), expected);
    }
}

// The model's row as text, the way the terminal's rowText() reads it: trailing blanks removed.
std::string modelRowText(const ScreenImage& cells, int row) {
    std::u32string text;
    for (int column = 1; column <= screenColumns; ++column) {
        const std::uint8_t glyph = cells[cellOffset(column, row)];
        text += terminal::isBlankGlyph(glyph) ? U' ' : cp437::toUnicode[glyph];
    }
    text.erase(text.find_last_not_of(U' ') + 1);
    return toUtf8(text);
}

bool rowBlinks(const ScreenImage& cells, int row) {
    for (int column = 1; column <= screenColumns; ++column) {
        const std::size_t at = cellOffset(column, row);
        if (blinks(cells[at + 1]) && !terminal::isBlankGlyph(cells[at])) return true;
    }
    return false;
}

// In a real tmux in an 80 x 24 terminal: the program gets the pane, 80 x 23, above tmux's status
// line, and the worked example completes with every row of the view as the model has it.
TEST_F(ProgramInTerminal, InsideTmuxTheWorkedExampleCompletesInItsPane) {
    const std::filesystem::path tmuxPath = "/usr/bin/tmux";
    if (!std::filesystem::exists(tmuxPath)) GTEST_SKIP() << "tmux is not installed (scripts/prerequisites.sh test)";
    unsetenv("TMUX");  // the test itself may run inside a tmux
    const std::string socket = (scratch.path / "tmux.socket").string();
    PtyProgram program;
    program.path = tmuxPath.string();
    program.arguments = {"-S", socket, "-f", "/dev/null", "new-session", "-c", scratch.path.string(), ZORKAT_APP_PATH};
    program.rows = 24;
    program.workingDirectory = scratch.path.string();
    // Whatever happens, the tmux server (and the program in it) does not outlive the test.
    struct ServerKiller {
        std::string socket;
        ~ServerKiller() {
            const int status = std::system(("tmux -S '" + socket + "' kill-server >/dev/null 2>&1").c_str());
            static_cast<void>(status);
        }
    } killer{socket};
    pty.emplace(program);
    constexpr int paneRows = 23;

    auto expectPaneShows = [&](const std::string& typed) {
        ScratchDirectory modelDirectory;
        const ModelState model = modelAfter(typed, modelDirectory.path);
        const auto view = terminal::rowsToShow(model.cells, model.cursor, terminal::TerminalSize{80, paneRows});
        ASSERT_TRUE(view);
        auto rowsMatch = [&] {
            for (int row = view->first; row < view->first + paneRows; ++row) {
                if (!rowBlinks(model.cells, row) &&
                    rowOf(pty->screen(), row - view->first + 1) != modelRowText(model.cells, row))
                    return false;
            }
            return pty->screen().cursor() == Place{model.cursor.column, model.cursor.row - view->first + 1};
        };
        EXPECT_TRUE(pty->pumpUntil(rowsMatch, std::chrono::seconds(10)));
        const int cursorRow = model.cursor.row - view->first + 1;
        EXPECT_EQ(rowOf(pty->screen(), cursorRow), modelRowText(model.cells, model.cursor.row));
        EXPECT_EQ(pty->screen().cursor(), (Place{model.cursor.column, cursorRow}));
        EXPECT_TRUE(pty->screen().cursorVisible());
    };
    std::string typed;
    expectPaneShows(typed);
    for (const std::string& step : workedExampleSteps()) {
        pty->type(step);
        typed += step;
        expectPaneShows(typed);
    }
    pty->type("\x1b");
    EXPECT_EQ(pty->waitForExit(), 0) << "tmux ends with its last pane";
    EXPECT_EQ(fileIn(scratch.path / "ANSI.APP"), sourceFile("tests/pipe/WorkedExample.ANSI.APP"));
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

std::chrono::microseconds processorTimeOf(const rusage& usage) {
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// On the title the program only waits: two blink repaints a second and nothing in between. A wait
// that wakes too early spins through the whole idle time instead.
TEST_F(ProgramInTerminal, TheIdleTitleCostsAlmostNoProcessorTime) {
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    start();
    const auto idleUntil = PtySession::Clock::now() + std::chrono::seconds(2);
    pty->pumpUntil([&] { return PtySession::Clock::now() >= idleUntil; }, std::chrono::seconds(10));
    pty->signal(SIGTERM);
    ASSERT_EQ(pty->waitForExit(), 255);
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);  // the program's, through the session leader that waited for it
    const auto used = processorTimeOf(after) - processorTimeOf(before);
    EXPECT_LT(used, std::chrono::milliseconds(500)) << "a busy wait takes most of the 2 s";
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
        {"SIGQUIT from outside", "x", "", SIGQUIT, 255},
        {"fatal signal", "x", "", SIGSEGV, -1},
        // Signals that end a process by default end it the same way, after the terminal is back.
        {"SIGUSR1", "x", "", SIGUSR1, 128 + SIGUSR1},
        {"SIGALRM", "x", "", SIGALRM, 128 + SIGALRM},
        {"SIGXCPU", "x", "", SIGXCPU, -1},
        {"SIGTRAP", "x", "", SIGTRAP, -1},
        {"a real-time signal", "x", "", SIGRTMIN + 1, 128 + SIGRTMIN + 1},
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

// Bracketed paste is on while the program runs: a pasted application with its Y fills every answer
// but stops at the review, which waits for a typed key.
TEST_F(ProgramInTerminal, APastedApplicationWaitsForATypedConfirmation) {
    start();
    const std::string pasted = "\x1b[200~Zed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY\x1b[201~";
    pty->type("x \r" + pasted);
    expectShowsModelAfter("x \r" + pasted);
    EXPECT_EQ(rowOf(pty->screen(), 22), "Is this info correct (Y/N):");
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "ANSI.APP"));
    pty->type("Y\x1b");
    EXPECT_EQ(pty->waitForExit(), 0);
    EXPECT_EQ(std::filesystem::file_size(scratch.path / "ANSI.APP"), 383u);
    const std::string& output = pty->output();
    EXPECT_LT(output.find("\x1b[?1049h"), output.find("\x1b[?2004h"));
    EXPECT_TRUE(output.ends_with("\x1b[?2004l\x1b]112\x1b\\\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?7h\x1b[?1049l"));
}

// A paste whose end mark never comes (lost, or a terminal that sends only the start) ends once the
// bytes pause: the typed Y after it confirms. So does a start mark with a modifier, which is none.
TEST_F(ProgramInTerminal, APasteWithoutItsEndMarkEndsAtAPause) {
    for (const std::string mark : {"\x1b[200~", "\x1b[200;5~"}) {
        SCOPED_TRACE(mark.substr(1));
        std::filesystem::remove(scratch.path / "ANSI.APP");
        start();
        pty->type("x \r" + mark + "Zed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\r");
        ASSERT_TRUE(pty->pumpUntil([&] { return rowOf(pty->screen(), 22) == "Is this info correct (Y/N):"; }));
        std::this_thread::sleep_for(std::chrono::milliseconds{700});
        pty->type("Y\x1b");
        EXPECT_EQ(pty->waitForExit(std::chrono::seconds{10}), 0);
        EXPECT_TRUE(std::filesystem::exists(scratch.path / "ANSI.APP"));
    }
}

TEST_F(ProgramInTerminal, KeysTypedBeforeTheTakeoverKeepTheirEnter) {
    // The terminal's line settings turn these CRs into LFs before the program has raw mode.
    start({}, "x \rZed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY\x1b");
    EXPECT_EQ(pty->waitForExit(), 0);
    std::ifstream file(scratch.path / "ANSI.APP", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.size(), 383u);
}

// SIGTTIN and SIGTTOU (the terminal's stops for a program in the background) as SIGTSTP.
TEST_F(ProgramInTerminal, SuspendGivesTheTerminalBackAndResumeRepaints) {
    for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(stop));
        start();
        pty->type("x" + down);
        expectShowsModelAfter("x" + down);
        pty->signal(stop);
        EXPECT_TRUE(pty->pumpUntil([&] { return pty->programStopped(); }));
        EXPECT_TRUE(pty->pumpUntil([&] { return !pty->screen().onAlternateScreen(); }, std::chrono::seconds{5}));
        expectTerminalGivenBack();
        pty->signal(SIGCONT);
        pty->type(down);  // typed while it was away, read once it is back
        expectShowsModelAfter("x" + down + down);
        EXPECT_EQ(pty->terminalMode().c_lflag & (ECHO | ICANON), 0u);
        pty.reset();
    }
}

// Bytes typed before the take-over had their CR turned into LF by the terminal; only those LFs
// are Enter. A Ctrl-J typed later is the line editor's to ignore.
TEST_F(ProgramInTerminal, OnlyBytesTypedBeforeTheTakeoverHaveTheirLineFeedsReadAsEnter) {
    start({}, "x \rZed\r");
    expectShowsModelAfter("x \rZed\r");
    pty->type("abc\ndef\r");
    expectShowsModelAfter("x \rZed\rabc\ndef\r");
}

TEST_F(ProgramInTerminal, AResumeTakesTheTerminalOnceAndKeepsCtrlJ) {
    start();
    pty->type("x \r");
    expectShowsModelAfter("x \r");
    pty->signal(SIGTSTP);
    EXPECT_TRUE(pty->pumpUntil([&] { return pty->programStopped(); }));
    EXPECT_TRUE(pty->pumpUntil([&] { return !pty->screen().onAlternateScreen(); }));
    pty->type("abc\ndef");  // waiting in the terminal when the program comes back
    const std::size_t before = pty->output().size();
    pty->signal(SIGCONT);
    EXPECT_TRUE(pty->pumpUntil([&] { return pty->screen().onAlternateScreen(); }));
    EXPECT_TRUE(pty->pumpUntil([&] { return (pty->terminalMode().c_lflag & ICANON) == 0; }));
    pty->type("\r");
    expectShowsModelAfter("x \rabc\ndef\r");
    std::size_t takeOvers = 0;
    for (std::size_t at = pty->output().find("\x1b[?1049h", before); at != std::string::npos;
         at = pty->output().find("\x1b[?1049h", at + 1)) {
        ++takeOvers;
    }
    EXPECT_EQ(takeOvers, 1u);
}

// A runtime error's line is written once the terminal's own output processing is back, which adds
// the CR before each LF itself: the wire carries one CR LF.
TEST_F(ProgramInTerminal, RuntimeErrorLineEndsWithOneCarriageReturn) {
    std::filesystem::create_directory(scratch.path / "ANSI.APP");
    std::string keys = "x \r";
    for (int answer = 1; answer <= 20; ++answer) keys += "a\r";
    start();
    pty->type(keys + "Y");
    EXPECT_EQ(pty->waitForExit(), 5);
    const std::string& output = pty->output();
    const std::size_t line = output.find("Runtime error 005 at ");
    ASSERT_NE(line, std::string::npos);
    EXPECT_TRUE(output.substr(line).ends_with(".\r\n")) << output.substr(line);
    EXPECT_EQ(output.find("\r\r\n", line), std::string::npos);
}

bool processGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// A terminal that stops reading (a stalled link, a paused terminal) fills the program's output;
// a break must still end it, without anyone reading.
TEST_F(ProgramInTerminal, ABreakEndsTheProgramWhileTheTerminalDoesNotRead) {
    start();
    pty->type("x");
    expectShowsModelAfter("x");
    // Every resize repaints the whole screen; nobody reads, so the output soon has nowhere to go.
    for (int i = 0; i < 200; ++i) {
        pty->resize(i % 2 == 0 ? 81 : 80, 25);
        usleep(2000);
    }
    pty->signal(SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    while (!processGone(pty->programPid()) && std::chrono::steady_clock::now() - signalled < std::chrono::seconds(10)) {
        usleep(10000);
    }
    EXPECT_TRUE(processGone(pty->programPid())) << "still running 10 s after SIGTERM";
    EXPECT_EQ(pty->waitForExit(), 255);
    EXPECT_TRUE(sameMode(pty->terminalMode(), pty->modeBefore())) << "terminal modes not restored";
}

TEST_F(ProgramInTerminal, HangUpEndsLikeABreak) {
    start();
    pty->type("x");
    expectShowsModelAfter("x");
    pty->closeTerminal();
    EXPECT_EQ(pty->waitForExit(), 255);
}

// The title's shade and block characters (U+2591 to U+2593, U+2580 to U+258F) as UTF-8.
bool titleSentAsUtf8(const std::string& output) { return output.find("\xE2\x96") != std::string::npos; }
// The same as code page 437 bytes (0xB0 to 0xB2, 0xDB to 0xDF).
bool titleSentAsCp437(const std::string& output) {
    return output.find_first_of("\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF") != std::string::npos && !titleSentAsUtf8(output);
}

// With --charset=auto the terminal's answer to the probe decides, whatever the locale says; a
// terminal that does not answer leaves it to the locale. The probe leaves nothing on the screen.
TEST_F(ProgramInTerminal, TheTerminalsAnswerChoosesTheCharacterSet) {
    struct Case {
        const char* name;
        std::string locale;
        EmulatedTerminal terminal;
        std::vector<std::string> arguments;
        bool utf8;
    };
    const Case cases[] = {
        {"UTF-8 terminal, no locale", "", {Decoding::utf8, true}, {}, true},
        {"single-byte terminal, UTF-8 locale", utf8Locale(), {Decoding::singleByte, true}, {}, false},
        {"silent terminal, UTF-8 locale", utf8Locale(), {Decoding::utf8, false}, {}, true},
        {"silent terminal, no locale", "", {Decoding::utf8, false}, {"--charset=auto"}, false},
        {"--charset=cp437 asks nothing", "", {Decoding::utf8, true}, {"--charset=cp437"}, false},
        {"--charset=utf8 asks nothing", "", {Decoding::singleByte, true}, {"--charset=utf8"}, true},
        {"--charset=locale asks nothing, no locale", "", {Decoding::utf8, true}, {"--charset=locale"}, false},
        {"--charset=locale asks nothing, UTF-8 locale",
         utf8Locale(),
         {Decoding::singleByte, true},
         {"--charset=locale"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyProgram program;
        program.locale = c.locale;
        program.arguments = c.arguments;
        start(program, {}, c.terminal);
        EXPECT_TRUE(pty->pumpUntil([&] { return pty->output().find("\x1b[?25h") != std::string::npos; }));
        const bool asked = pty->output().find("\x1b[6n") != std::string::npos;
        EXPECT_EQ(asked, c.arguments.empty() || c.arguments[0] == "--charset=auto");
        EXPECT_EQ(titleSentAsUtf8(pty->output()), c.utf8);
        EXPECT_EQ(titleSentAsCp437(pty->output()), !c.utf8);
        if (c.utf8 && c.terminal.decoding == Decoding::utf8) expectShowsModelAfter("");  // the probe's glyph gone
        pty->type("\x1c");
        EXPECT_EQ(pty->waitForExit(), 255);
    }
}

// Keys typed while the program waits for the answer are used in order; an answer that comes after
// the program stopped waiting (a slow link) is never read as a key.
TEST_F(ProgramInTerminal, KeysDuringTheProbeCountAndALateAnswerIsNoKey) {
    start({}, {}, EmulatedTerminal{Decoding::utf8, false});
    pty->type("x \rZ");  // the probe is still waiting: the take-over came first
    pty->type("\x1b[1;2R\x1b[24;80Red");
    expectShowsModelAfter("x \rZed");
    pty->type("\x1c");
    EXPECT_EQ(pty->waitForExit(), 255);

    start({}, {}, EmulatedTerminal{Decoding::utf8, false});
    expectShowsModelAfter("");
    pty->type("\x1b[1;2R");  // the answer, too late: still the title
    pty->readUntilQuiet(std::chrono::milliseconds(200), std::chrono::seconds(2));
    expectShowsModelAfter("");
    pty->type("\x1c");
    EXPECT_EQ(pty->waitForExit(), 255);
}

// Over a slow link the probe's answer comes after the first picture: within 5 s it still decides.
// The screen is painted again in the answered character set, a letter typed before the answer in
// the terminal's own encoding (ä) is read as it was meant, and the answer, split by a pause, is
// never typed: the file holds exactly the worked example with "Zäd" for its alias.
TEST_F(ProgramInTerminal, ALateAnswerSwitchesTheCharacterSetAndRepaints) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        Decoding decoding;
        std::string locale;  // what decides until the answer: the other character set
        std::chrono::milliseconds after;
        std::string umlaut;  // ä as the terminal sends it
    };
    const Case cases[] = {
        {"UTF-8 terminal answering after 1 s, no locale", Decoding::utf8, "", 1000ms, "\xc3\xa4"},
        {"UTF-8 terminal answering after 3 s, no locale", Decoding::utf8, "", 3000ms, "\xc3\xa4"},
        {"single-byte terminal answering after 1 s, UTF-8 locale", Decoding::singleByte, utf8Locale(), 1000ms, "\x84"},
        {"single-byte terminal answering after 3 s, UTF-8 locale", Decoding::singleByte, utf8Locale(), 3000ms, "\x84"},
    };
    std::string expected = sourceFile("tests/pipe/WorkedExample.ANSI.APP");
    const std::size_t alias = expected.find("ALiAS: Zed\r\n");
    ASSERT_NE(alias, std::string::npos);
    expected.replace(alias, 10,
                     "ALiAS: Z\x84"
                     "d");
    std::string rest = sourceFile("tests/pipe/WorkedExample.keys");
    ASSERT_TRUE(rest.starts_with("x \rZed\r"));
    rest.erase(0, 7);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(scratch.path / "ANSI.APP");
        PtyProgram program;
        program.path = ZORKAT_APP_PATH;
        program.workingDirectory = scratch.path.string();
        program.locale = c.locale;
        pty.emplace(program, EmulatedTerminal{c.decoding, true});
        pty->holdAnswers();
        ASSERT_TRUE(
            pty->pumpUntil([this] { return pty->screen().cursorVisible() && pty->screen().onAlternateScreen(); }));
        const auto firstPicture = PtySession::Clock::now();
        pty->type("x \rZ" + c.umlaut + "d");
        pty->pumpUntil([&] { return PtySession::Clock::now() >= firstPicture + c.after; }, c.after + 1s);
        const std::string answer = pty->takeHeldAnswers();
        ASSERT_EQ(answer, c.decoding == Decoding::utf8 ? "\x1b[1;2R" : "\x1b[1;3R");
        const std::size_t before = pty->output().size();
        pty->type(answer.substr(0, 4));
        pty->readUntilQuiet(200ms, 1s);  // longer than the Esc delay
        pty->type(answer.substr(4));
        pty->type("\r");
        const std::string glyph = c.decoding == Decoding::utf8 ? "\xe2\x94\x80" : "\xc4";  // ─, on every form
        const std::string typed = "Z" + std::string(c.decoding == Decoding::utf8 ? "\xc3\xa4" : "\x84") + "d";
        EXPECT_TRUE(pty->pumpUntil([&] {
            const std::string after = pty->output().substr(before);
            return after.find("\x1b[2J") != std::string::npos && after.find(glyph) != std::string::npos &&
                   after.find(typed) != std::string::npos;
        })) << "painted again in the answered character set";
        if (c.decoding == Decoding::utf8)
            expectShowsModelAfter(
                "x \rZ\xc3\xa4"
                "d\r");
        pty->type(rest);
        EXPECT_EQ(pty->waitForExit(), 0);
        EXPECT_EQ(fileIn(scratch.path / "ANSI.APP"), expected);
    }
}

// A whole application for ANSI.APP, confirmed, without the Esc that would end the program.
const std::string wholeApplication = "x \rZed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY";

// A hang-up ends the program only after the keys it had received: the application typed before
// it is written.
TEST_F(ProgramInTerminal, KeysTypedBeforeAHangUpAreUsed) {
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        std::filesystem::remove(scratch.path / "ANSI.APP");
        start();
        pty->type(wholeApplication);
        pty->signal(SIGHUP);
        EXPECT_EQ(pty->waitForExit(), 255);
        ASSERT_TRUE(std::filesystem::exists(scratch.path / "ANSI.APP"));
        EXPECT_EQ(std::filesystem::file_size(scratch.path / "ANSI.APP"), 383u);
    }
}

TEST_F(ProgramInTerminal, IdleTimeoutEndsItWhileAFrameWaitsForATerminalThatStoppedReading) {
    PtyProgram program;
    program.arguments = {"--idle-timeout=3"};
    start(program);
    pty->type("x");
    expectShowsModelAfter("x");
    pty->pauseOutput(true);
    pty->type(down);  // its frame finds no room
    EXPECT_EQ(pty->waitForExit(std::chrono::seconds(20)), 255);
    pty->pauseOutput(false);
    EXPECT_TRUE(sameMode(pty->terminalMode(), pty->modeBefore())) << "terminal modes not restored";
}

TEST_F(ProgramInTerminal, ARuntimeErrorEndsItWhileTheTerminalDoesNotRead) {
    std::filesystem::create_directory(scratch.path / "ANSI.APP");  // the file cannot be created
    std::string keys = "x \r";
    for (int answer = 1; answer <= 20; ++answer) keys += "a\r";
    start();
    pty->type(keys);
    expectShowsModelAfter(keys);
    pty->pauseOutput(true);
    pty->type("Y");
    EXPECT_EQ(pty->waitForExit(std::chrono::seconds(20)), 5) << "held by the error line";
    pty->pauseOutput(false);
    EXPECT_TRUE(sameMode(pty->terminalMode(), pty->modeBefore())) << "terminal modes not restored";
}

// A terminal that takes a while, but reads again, gets the give-back (and the last frame) whole.
TEST_F(ProgramInTerminal, TheGiveBackWaitsForATerminalThatReadsAgain) {
    start();
    pty->type("x");
    expectShowsModelAfter("x");
    pty->pauseOutput(true);
    pty->signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the stall, shorter than the patience
    pty->pauseOutput(false);
    EXPECT_EQ(pty->waitForExit(), 255);
    expectTerminalGivenBack();
}

// A signal that comes once the program knows its exit status, here while its give-back waits for
// a terminal that stopped reading, leaves the status as it is and still gives the terminal back.
TEST_F(ProgramInTerminal, ASignalAfterTheEndIsDecidedStillGivesTheTerminalBack) {
    start();
    pty->type("x");
    expectShowsModelAfter("x");
    pty->pauseOutput(true);
    pty->type("\x1c");  // the quit key: the program ends with 255 and waits for room for the give-back
    ASSERT_TRUE(pty->pumpUntil([&] { return pty->typedNotYetRead() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // from the key to the decided status
    pty->signal(SIGUSR1);  // ending the program, had it not decided its status yet
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pty->pauseOutput(false);
    EXPECT_EQ(pty->waitForExit(), 255) << "the signal came before the status was decided, or changed it";
    expectTerminalGivenBack();
}

std::size_t countOf(const std::string& text, std::string_view what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// Each resize repaints the whole screen; a storm of them over a slow link or while the window is
// dragged must not cost a repaint each.
TEST_F(ProgramInTerminal, AResizeStormCostsAFewRepaintsNotOneEach) {
    struct Storm {
        const char* name;
        bool outputPaused;
        std::chrono::milliseconds gap;
    };
    const Storm storms[] = {
        {"a window being dragged", false, std::chrono::milliseconds(2)},
        {"a terminal that does not read meanwhile", true, std::chrono::milliseconds(150)},
    };
    start();
    pty->type("x");
    expectShowsModelAfter("x");
    for (const Storm& storm : storms) {
        SCOPED_TRACE(storm.name);
        pty->clearOutput();
        pty->pauseOutput(storm.outputPaused);
        for (int i = 0; i < 12; ++i) {
            pty->resize(i % 2 == 0 ? 100 : 90, 30);
            std::this_thread::sleep_for(storm.gap);
        }
        pty->pauseOutput(false);
        expectShowsModelAfter("x", Place{6, 3});
        pty->readUntilQuiet(std::chrono::milliseconds(300), std::chrono::seconds(5));
        // One, or two where the first went out before the storm ended; a third only on a machine so
        // loaded that a gap of the storm outlasted the settling time.
        EXPECT_LE(countOf(pty->output(), "\x1b[2J"), 3u);
        pty->resize(80, 25);
        expectShowsModelAfter("x");
    }
}

// With more descriptors inherited than select() can watch, the program's own (the wake-up pipe,
// the terminal's output) lie beyond them; resizes and the resume must still reach it.
TEST_F(ProgramInTerminal, ManyInheritedDescriptorsStillLetResizesAndTheResumeThrough) {
    constexpr int inherited = 1100;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < inherited + 100) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, inherited + 100);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur < inherited + 100) GTEST_SKIP() << "too few descriptors allowed";
    }
    std::vector<int> extra;
    for (int i = 0; i < inherited; ++i) extra.push_back(open("/dev/null", O_RDONLY));  // inherited by the child
    start();
    for (int fd : extra) close(fd);
    pty->type("x");
    expectShowsModelAfter("x");
    pty->resize(100, 30);
    expectShowsModelAfter("x", Place{11, 3});
    pty->signal(SIGTSTP);
    EXPECT_TRUE(pty->pumpUntil([&] { return pty->programStopped(); }));
    pty->signal(SIGCONT);
    pty->type(down);
    expectShowsModelAfter("x" + down, Place{11, 3});
    pty->signal(SIGTERM);
    EXPECT_EQ(pty->waitForExit(), 255);
}

// Standard input and output as pipes: no terminal at all.
PipeRun runWithPipes(const std::string& input, const std::filesystem::path& directory,
                     const std::string& locale = utf8Locale()) {
    return runThroughPipes(PipeProgram{{ZORKAT_APP_PATH}, {}, locale, directory}, input);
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

// The program with nothing typed and standard input left open, after `setUp` in the child.
std::optional<int> exitStatusWithin(const std::function<void()>& setUp, std::chrono::seconds patience) {
    return exitStatusWithin(PipeProgram{{ZORKAT_APP_PATH}, {}, utf8Locale()}, setUp, patience);
}

TEST(ProgramWithoutTerminal, OutputNobodyReadsEndsItLikeAHangUp) {
    const auto status = exitStatusWithin(
        [] {
            std::array<int, 2> out{};
            if (pipe(out.data()) != 0) _exit(122);
            dup2(out[1], 1);
            close(out[0]);  // the reader is gone before the first write
            close(out[1]);
        },
        std::chrono::seconds(10));
    EXPECT_EQ(status, std::optional<int>(255));
}

// Standard output into a file under a size limit: the screen's output stops fitting, which ends the
// program like output nobody reads, not by SIGXFSZ.
TEST(ProgramWithoutTerminal, OutputBeyondTheFileSizeLimitEndsItLikeAHangUp) {
    ScratchDirectory directory;
    const std::string screenFile = (directory.path / "screen.log").string();
    const auto status = exitStatusWithin(
        [&screenFile] {
            const int file = open(screenFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(file, 1);
            close(file);
            signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{1000, 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
        },
        std::chrono::seconds(10));
    EXPECT_EQ(status, std::optional<int>(255));
}

// The output goes away at once, but the keys already waiting are used before the program ends.
TEST(ProgramWithoutTerminal, KeysWaitingWhenTheOutputWentAwayAreUsed) {
    ScratchDirectory directory;
    const std::string folder = directory.path.string();
    const auto status = exitStatusWithin(
        [&folder] {
            std::array<int, 2> out{};
            std::array<int, 2> in{};
            if (pipe(out.data()) != 0 || pipe(in.data()) != 0 || chdir(folder.c_str()) != 0) _exit(122);
            dup2(out[1], 1);
            close(out[0]);  // the reader is gone before the first write
            close(out[1]);
            if (write(in[1], wholeApplication.data(), wholeApplication.size()) < 0) _exit(123);
            dup2(in[0], 0);  // standard input stays open: only the output is gone
            close(in[0]);
        },
        std::chrono::seconds(10));
    EXPECT_EQ(status, std::optional<int>(255));
    ASSERT_TRUE(std::filesystem::exists(directory.path / "ANSI.APP"));
    EXPECT_EQ(std::filesystem::file_size(directory.path / "ANSI.APP"), 383u);
}

TEST(ProgramWithoutTerminal, ClosedStandardInputIsTheEndOfInput) {
    const auto status = exitStatusWithin(
        [] {
            close(0);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            close(null);
        },
        std::chrono::seconds(10));
    EXPECT_EQ(status, std::optional<int>(255));
}

// A terminal without an alternate screen (GNU screen's default, mosh) keeps whatever is drawn last:
// the program leaves it erased in the terminal's own colours, not painted black.
TEST(ProgramWithoutTerminal, LeavesNoBlackScreenOnATerminalWithoutAnAlternateScreen) {
    ScratchDirectory directory;
    const PipeRun run = runWithPipes("x\x1b", directory.path);
    EXPECT_EQ(run.status, 0);
    std::string seen = run.output;
    for (const std::string mode : {"\x1b[?1049h", "\x1b[?1049l"}) {
        for (auto at = seen.find(mode); at != std::string::npos; at = seen.find(mode)) seen.erase(at, mode.size());
    }
    VirtualTerminal screen(80, 25);
    screen.feed(seen);
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const SeenCell cell = screen.cellAt(column, row);
            ASSERT_EQ(cell.glyph, U' ') << column << "," << row;
            ASSERT_EQ(cell.background, SeenColour{}) << column << "," << row << " " << describe(cell.background);
        }
    }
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
    appendUtf8(asUtf8, cp437::toUnicode[highByte]);

    const PipeRun utf8 = runWithPipes("", directory.path, utf8Locale());
    EXPECT_NE(utf8.output.find(asUtf8), std::string::npos);
    const PipeRun bytes = runWithPipes("", directory.path, "C");
    EXPECT_EQ(bytes.output.find(asUtf8), std::string::npos);
    EXPECT_NE(bytes.output.find(static_cast<char>(highByte)), std::string::npos);
    for (char c : bytes.output) {
        const auto b = static_cast<std::uint8_t>(c);
        EXPECT_TRUE(b >= 32 || b == 0x1B || b == '\r' || b == '\n') << "control code " << int{b};
    }

    // A locale the system lacks (a caller's LANG over SSH): its name still says what it decodes.
    for (const char* missing : {"xx_ZZ.UTF-8", "xx_ZZ.utf8", "xx_ZZ.UTF-8@euro"}) {
        EXPECT_NE(runWithPipes("", directory.path, missing).output.find(asUtf8), std::string::npos) << missing;
    }
    const PipeRun latin = runWithPipes("", directory.path, "xx_ZZ.ISO-8859-1");
    EXPECT_EQ(latin.output.find(asUtf8), std::string::npos);
    EXPECT_NE(latin.output.find(static_cast<char>(highByte)), std::string::npos);
}

}  // namespace
}  // namespace zorkat::testing
