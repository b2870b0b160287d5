#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FormCycle.h"
#include "IntakeFixtures.h"

namespace zorkat {
namespace {

using testing::ConsoleRig;
using testing::fullPassAnswers;

// One form cycle on its own, from a console in the colours the menu leaves.
struct CycleRig : ConsoleRig {
    explicit CycleRig(ApplicationKind kind) : form(kindSpecFor(kind)) {
        display.keepHistory = true;
        console.setTextColour(colour::lightCyan);
    }
    void run() { runFormCycle(console, cycle, form, sheet); }
    // Where the cursor waited for the key with this index (0-based) of the script.
    [[nodiscard]] Cursor waitedAt(std::size_t keyIndex) const { return display.history.at(keyIndex).cursor; }

    const KindSpec& form;
    FormCycle cycle;
    AnswerSheet sheet;
};

class FullPass : public ::testing::TestWithParam<ApplicationKind> {};

TEST_P(FullPass, AsksEveryPlaceInOrderAndReviewsAllSlots) {
    CycleRig rig(GetParam());
    rig.keys.type(fullPassAnswers("a")).type("Y");
    rig.run();
    const KindSpec& form = rig.form;
    // Each answer is three or four keys; the first key of each line waits at its input place.
    std::size_t key = 0;
    for (int slot = 1; slot <= 20; ++slot) {
        const int column = slot <= static_cast<int>(form.questions.size())
                               ? form.questions[static_cast<std::size_t>(slot - 1)].column
                               : 44;
        const int row = slot <= static_cast<int>(form.questions.size())
                            ? form.questions[static_cast<std::size_t>(slot - 1)].row
                            : 15 + slot - form.notes.number;
        EXPECT_EQ(rig.waitedAt(key), (Cursor{column, row})) << "slot " << slot;
        key += ("a" + std::to_string(slot) + "\r").size();
    }
    for (int slot = 1; slot <= 20; ++slot) {
        const bool note = slot >= form.notes.number;
        const std::string prefix(note ? form.notes.prefix : form.questions[static_cast<std::size_t>(slot - 1)].prefix);
        EXPECT_EQ(rig.sheet.slot(slot).view(), prefix + "a" + std::to_string(slot));
        // The review: slot i on row i, its number wiped from row hiddenFrom on.
        const std::string number = slot < form.hiddenFrom ? std::to_string(slot) : std::string(slot < 10 ? 1 : 2, ' ');
        EXPECT_EQ(rig.rowText(slot), number + " " + prefix + "a" + std::to_string(slot));
        EXPECT_EQ(rig.console.attributeAt(1, slot), slot < form.hiddenFrom ? 0x0B : 0x08);
        EXPECT_EQ(rig.console.attributeAt(static_cast<int>(number.size()) + 2, slot), 0x08);
    }
    EXPECT_EQ(rig.rowText(22), "Is this info correct (Y/N):");
    EXPECT_EQ(rig.console.attributeAt(1, 22), 0x03);
    EXPECT_EQ(rig.keys.remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, FullPass,
                         ::testing::Values(ApplicationKind::Ansi, ApplicationKind::Vga, ApplicationKind::Rip,
                                           ApplicationKind::Musik, ApplicationKind::Cour, ApplicationKind::Dist));

TEST(FormCycle, CorrectingOneQuestionStaysInSingleQuestionMode) {
    CycleRig rig(ApplicationKind::Ansi);
    rig.keys.type(fullPassAnswers("a")).type("N3\rnew3\r").type("n4\rnew4\r").type("Y");
    rig.run();
    const std::size_t firstCorrectionKey = fullPassAnswers("a").size() + 3;
    EXPECT_EQ(rig.waitedAt(firstCorrectionKey), (Cursor{13, 7}));          // question 3's place
    EXPECT_EQ(rig.waitedAt(firstCorrectionKey + 5 + 3), (Cursor{11, 8}));  // then question 4's
    EXPECT_EQ(rig.sheet.slot(3).view(), "Real Name: new3");
    EXPECT_EQ(rig.sheet.slot(4).view(), "Phone #: new4");
    EXPECT_EQ(rig.sheet.slot(5).view(), "CiTY, STaTE: a5");
    EXPECT_EQ(rig.sheet.slot(15).view(), "NOTE: a15");
    EXPECT_TRUE(rig.cycle.singleQuestionMode);
    EXPECT_EQ(rig.cycle.currentQuestion, 4);
}

TEST(FormCycle, CorrectingTheNotesAsksEveryNoteLineAgain) {
    CycleRig rig(ApplicationKind::Cour);
    rig.keys.type(fullPassAnswers("a")).type("N16\r").type("x\ry\rz\r\rlast\r").type("Y");
    rig.run();
    EXPECT_EQ(rig.waitedAt(fullPassAnswers("a").size() + 4), (Cursor{44, 15}));
    EXPECT_EQ(rig.sheet.slot(15).view(), "Current Affils #2: a15");
    EXPECT_EQ(rig.sheet.slot(16).view(), "NOTE: x");
    EXPECT_EQ(rig.sheet.slot(19).view(), "NOTE: ");
    EXPECT_EQ(rig.sheet.slot(20).view(), "NOTE: last");
}

TEST(FormCycle, DistNotesAreSelectedBy17ThoughTheReviewHidesIt) {
    CycleRig rig(ApplicationKind::Dist);
    rig.keys.type(fullPassAnswers("a")).type("N17\r1\r2\r3\r4\r").type("Y");
    rig.run();
    EXPECT_EQ(rig.sheet.slot(17).view(), "NOTE: 1");
    EXPECT_EQ(rig.sheet.slot(20).view(), "NOTE: 4");
    EXPECT_EQ(rig.textAt(1, 17, 4), "   N");
}

// A number that selects nothing asks nothing: the only key after it is the Y of the next review.
class CorrectionSelectingNothing : public ::testing::TestWithParam<std::string> {};

TEST_P(CorrectionSelectingNothing, ShowsTheReviewAgainWithTheSameAnswers) {
    CycleRig rig(ApplicationKind::Ansi);
    rig.keys.type(fullPassAnswers("a")).type("N").type(GetParam()).type("Y");
    rig.run();
    for (int slot = 1; slot <= 20; ++slot) {
        EXPECT_EQ(rig.sheet.slot(slot).view().substr(rig.sheet.slot(slot).size() - std::to_string(slot).size() - 1),
                  "a" + std::to_string(slot));
    }
    EXPECT_EQ(rig.rowText(22), "Is this info correct (Y/N):");
    EXPECT_EQ(rig.keys.remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Entries, CorrectionSelectingNothing,
                         ::testing::Values("0\r", "-1\r", "16\r", "20\r", "21\r", "99\r", "$10\r",
                                           "abc\r",         // not a number: selects nothing, nothing is lost
                                           "\r  \r17\r"));  // empty lines are no entry

TEST(FormCycle, ConfirmationTakesOnlyYAndNInEitherCase) {
    CycleRig rig(ApplicationKind::Ansi);
    rig.keys.type(fullPassAnswers("a"))
        .type(
            "x\r\x1b"
            "1 ")
        .extended(scan::up)
        .extended('H');
    rig.keys.type("n0\r").type("y");
    rig.run();
    EXPECT_EQ(rig.rowText(22), "Is this info correct (Y/N):");  // nothing echoed
    EXPECT_EQ(rig.keys.remaining(), 0u);
}

TEST(FormCycle, AnExtendedKeyWhoseScanCodeIsYConfirms) {
    CycleRig rig(ApplicationKind::Ansi);
    rig.keys.type(fullPassAnswers("a")).extended('y');
    rig.run();
    EXPECT_EQ(rig.keys.remaining(), 0u);
}

TEST(FormCycle, EchoIsInTheColourInForceAndLightCyanAfterACorrection) {
    CycleRig rig(ApplicationKind::Ansi);
    rig.console.setTextColour(colour::darkGrey);  // as the menu leaves it for a later form
    rig.keys.type(fullPassAnswers("a")).type("N1\rZed\r").type("Y");
    rig.run();
    // Frame at the second key: the first typed character stands at question 1's place.
    EXPECT_EQ(rig.display.history.at(1).cells[cellOffset(9, 5) + 1], 0x08);
    const std::size_t correction = fullPassAnswers("a").size() + 3;
    const auto& frame = rig.display.history.at(correction + 1).cells;
    EXPECT_EQ(frame[cellOffset(9, 5)], 'Z');
    EXPECT_EQ(frame[cellOffset(9, 5) + 1], 0x0B);
    EXPECT_EQ(frame[cellOffset(10, 5)], ' ');  // a fresh picture: no earlier answer on it
}

TEST(FormCycle, ALongAnswerWrapsOnScreenButIsStoredWhole) {
    CycleRig rig(ApplicationKind::Ansi);
    const std::string longAnswer(100, 'w');
    rig.keys.type(longAnswer + "\r").type(fullPassAnswers("a").substr(3)).type("Y");
    rig.run();
    // 100 characters from column 9 of row 5: 72 on row 5, 28 on row 6.
    const auto& frame = rig.display.history.at(100).cells;
    EXPECT_EQ(frame[cellOffset(80, 5)], 'w');
    EXPECT_EQ(frame[cellOffset(28, 6)], 'w');
    EXPECT_EQ(rig.sheet.slot(1).view(), "ALiAS: " + longAnswer);
    EXPECT_EQ(rig.sheet.slot(2).view(), "ABBREViATION: a2");
}

TEST(FormCycle, AWideReviewEntryPushesLaterEntriesDownButNotThePrompts) {
    CycleRig rig(ApplicationKind::Ansi);
    rig.keys.type(std::string(100, 'w') + "\r").type(fullPassAnswers("a").substr(3)).type("Y");
    rig.run();
    EXPECT_EQ(rig.rowText(3).substr(0, 5), "2 ABB");  // entry 2 pushed down one row
    EXPECT_EQ(rig.rowText(22), "Is this info correct (Y/N):");
    EXPECT_EQ(rig.textAt(1, 16, 4), "   N");  // the wipe still goes to the fixed rows
}

// Pasted text fills answer lines as typing would, but never answers the review or the correction's
// number: a paste that gets there is dropped to its end, and the typed keys after it answer.
TEST(FormCycle, APasteFillsAnswersButOnlyTypedKeysAnswerTheReview) {
    struct Case {
        const char* name;
        std::function<void(testing::ScriptedKeys&)> script;
        std::vector<std::pair<int, std::string>> slots;  // expected answers, prefix left out
    };
    const std::string pass = fullPassAnswers("p");
    const std::vector<Case> cases = {
        {"a paste running on into the review",
         [&](testing::ScriptedKeys& k) { k.paste(pass + "YN1\rpasted\r").type("Y"); },
         {{1, "p1"}, {15, "p15"}, {20, "p20"}}},
        {"a paste ending on the last note line",
         [&](testing::ScriptedKeys& k) { k.paste(pass).type("Y"); },
         {{20, "p20"}}},
        {"a paste at the review",
         [&](testing::ScriptedKeys& k) { k.type(pass).paste("Y").paste("N3\rpasted\r").type("y"); },
         {{3, "p3"}}},
        {"a paste at the correction's number",
         [&](testing::ScriptedKeys& k) { k.type(pass + "N").paste("3\rpasted\r").type("4\rtyped\rY"); },
         {{3, "p3"}, {4, "typed"}}},
        {"a paste into a corrected answer",
         [&](testing::ScriptedKeys& k) { k.type(pass + "N2\r").paste("two\rY").type("Y"); },
         {{2, "two"}, {3, "p3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleRig rig(ApplicationKind::Ansi);
        c.script(rig.keys);
        rig.run();
        EXPECT_EQ(rig.keys.remaining(), 0u) << "confirmed before the typed Y";
        for (const auto& [slot, answer] : c.slots) {
            const std::string stored(rig.sheet.slot(slot).view());
            EXPECT_EQ(stored.substr(stored.find(": ") + 2), answer) << "slot " << slot;
        }
    }
}

TEST(FormCycle, ANewCycleStartsWithAnEmptySheetAndQuestionOne) {
    CycleRig rig(ApplicationKind::Ansi);
    rig.sheet.setSlot(20, "stale");
    rig.cycle = FormCycle{7, true};
    rig.keys.type(fullPassAnswers("b")).type("Y");
    rig.run();
    EXPECT_EQ(rig.sheet.slot(1).view(), "ALiAS: b1");
    EXPECT_EQ(rig.sheet.slot(20).view(), "NOTE: b20");
    EXPECT_FALSE(rig.cycle.singleQuestionMode);
}

}  // namespace
}  // namespace zorkat
