// How a whole run ends, as both entry points (terminal and web page) take it from runToOutcome.
#include <gtest/gtest.h>

#include <filesystem>

#include "IntakeFixtures.h"
#include "ProgramFlow.h"

namespace zorkat {
namespace {

using testing::fullPassAnswers;
using testing::tagKinds;

using RunOutcomeTest = testing::InScratchDirectory;

std::string charactersOf(const ScreenImage& cells) {
    std::string text;
    for (std::size_t cell = 0; cell < cells.size(); cell += 2) text += static_cast<char>(cells[cell]);
    return text;
}

TEST_F(RunOutcomeTest, EveryEndBecomesAStatusWithItsTextsAndTheLastFrameIsShown) {
    std::filesystem::create_directory("ANSI.APP");  // makes writing the file fail
    struct Case {
        const char* name;
        void (*script)(testing::ScriptedKeys&);
        int status;
        const char* stdoutText;
        const char* failure;
    };
    const Case cases[] = {
        {"Esc on the menu", [](testing::ScriptedKeys& keys) { keys.type("x\x1b"); }, 0, "", ""},
        {"a break", [](testing::ScriptedKeys& keys) { keys.type("x"), keys.breakAfter(1); }, 255, "", ""},
        {"a failed file step",
         [](testing::ScriptedKeys& keys) {
             keys.type("x");
             tagKinds(keys, {ApplicationKind::Ansi});
             keys.type("\r").type(fullPassAnswers("a")).type("Y");
         },
         5, "Runtime error 005 at 0014:0001.\r\n", ""},
        // An exception that is no orderly stop: here the key script running out.
        {"an internal failure", [](testing::ScriptedKeys& keys) { keys.type("x"); }, statusAfterCrash, "",
         "the key script ran out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScriptedKeys keys;
        testing::RecordingDisplay display;
        c.script(keys);
        const RunOutcome outcome = runToOutcome(keys, display, std::nullopt);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.stdoutText, c.stdoutText);
        EXPECT_EQ(outcome.failure, c.failure);
        if (c.status == 255) {
            // Written after the last wait for a key: only the final frame shows it.
            EXPECT_NE(charactersOf(display.last).find("^C"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace zorkat
