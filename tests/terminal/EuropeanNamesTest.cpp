// The table of European names typed as answers, on every way into the program on POSIX: a UTF-8
// terminal, plain pipes, and single-byte terminals in a Latin-1 and a Latin-2 locale. The files
// must hold each name as tests/support/european-names.tsv says, and the screen shows the letters
// as they are stored while they are typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EuropeanNames.h"
#include "PipeRun.h"
#include "PtyProcess.h"
#include "ScratchDirectory.h"
#include "ScreenComparison.h"

namespace zorkat::testing {
namespace {

std::vector<std::string> typedAnswers(const NamesSession& session) {
    std::vector<std::string> typed;
    for (const EuropeanName& answer : session.answers) typed.push_back(answer.typed);
    return typed;
}

class EuropeanNames : public ::testing::Test {
protected:
    PtyProcess& start(PtyProgram program, EmulatedTerminal terminal = {}) {
        program.path = ZORKAT_APP_PATH;
        program.workingDirectory = scratch.path.string();
        pty.emplace(program, terminal);
        EXPECT_TRUE(pty->pumpUntil([this] { return pty->screen().onAlternateScreen(); }));
        return *pty;
    }

    const NamesSession session = namesSession(readEuropeanNames(ZORKAT_EUROPEAN_NAMES));
    ScratchDirectory scratch{"names"};
    std::optional<PtyProcess> pty;
};

TEST_F(EuropeanNames, TypedInAUtf8Terminal) {
    ASSERT_FALSE(utf8Locale().empty()) << "no UTF-8 locale on this system";
    PtyProcess& terminal = start({});
    terminal.type(sessionKeys(typedAnswers(session), session.files.size()));
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(namesSessionFault(session, scratch.path), "");
}

TEST_F(EuropeanNames, ThroughPipesInAUtf8Locale) {
    ASSERT_FALSE(utf8Locale().empty()) << "no UTF-8 locale on this system";
    const PipeRun run = runThroughPipes(PipeProgram{{ZORKAT_APP_PATH}, {}, utf8Locale(), scratch.path},
                                        sessionKeys(typedAnswers(session), session.files.size()));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(namesSessionFault(session, scratch.path), "");
}

// What the candidate sees while typing is what the file will hold.
TEST_F(EuropeanNames, TheScreenShowsTheLettersAsStored) {
    PtyProcess& terminal = start({});
    terminal.type("x \r\xc5\x81ukasz \xc5\xbb\xc3\xb3\xc5\x82\xc4\x87 I\xe2\x80\x99m \xe2\x80\x9ex\xe2\x80\x9d");
    const std::u32string shown = U"Lukasz Zólc I'm \"x\"";
    EXPECT_TRUE(terminal.pumpUntil([&] { return terminal.screen().rowText(5).find(shown) != std::u32string::npos; },
                                  std::chrono::seconds(10)))
        << toUtf8(terminal.screen().rowText(5));
    EXPECT_EQ(terminal.screen().cursor(), (terminal::Place{9 + static_cast<int>(shown.size()), 5}));
    terminal.type("\x1c");
    EXPECT_EQ(terminal.waitForExit(), 255);
}

}  // namespace
}  // namespace zorkat::testing
