// Whole sessions through runApplication, in a scratch current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "IntakeFixtures.h"

namespace zorkat {
namespace {

using testing::ConsoleRig;
using testing::fullPassAnswers;
using testing::readFile;
using testing::tagKinds;

using testing::Session;

// Builds the file the worked example must write: 24 blanks, a title line, then the twenty answer
// lines, each ending in CR LF. The twenty lines take 326 bytes with their line ends, and the
// blanks bring that to 350, so the title line holds the remaining 33 of the 383.
std::string workedExampleFile() {
    std::string file(24, ' ');
    file +=
        "A\xFAN\xFAS\xFAi\xFA A\xFAP\xFAP\xFAL\xFAi\xFA"
        "C\xFA"
        "A\xFAT\xFAi\xFAO\xFAN\xFA\r\n";
    for (const char* line : {"ALiAS: Zed",
                             "ABBREViATION: ZD",
                             "Real Name: Jo",
                             "Phone #: ",
                             "CiTY, STaTE: Anytown",
                             "Do You Have A BBS? No",
                             "Your BBSs Name: ",
                             "Your BBSs Phone #: ",
                             "Your BBSs # of Nodes: ",
                             "Your BBSs Storage: ",
                             "Your BBSs Affils: ",
                             "Years as artist: 3",
                             "Previous Affils #1: None",
                             "Previous Affils #2: ",
                             "NOTE: Hello",
                             "NOTE: ",
                             "NOTE: ",
                             "NOTE: ",
                             "NOTE: ",
                             "NOTE: "}) {
        file += std::string(line) + "\r\n";
    }
    return file;
}

TEST_F(Session, WorkedExampleWritesExactly383Bytes) {
    tagKinds(rig.keys, {ApplicationKind::Ansi});
    // The first Enter starts the form, and each following Enter ends one answer, in the order of
    // the file's lines: five empty BBS answers after "No" and five empty notes after "Hello". Then
    // comes Y after the last answer, and the Esc that leaves the menu.
    rig.keys.type("\rZed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY\x1b");
    EXPECT_EQ(run(), 0);
    const std::string file = readFile("ANSI.APP");
    EXPECT_EQ(file.size(), 383u);
    EXPECT_EQ(file, workedExampleFile());
    EXPECT_EQ(file.substr(file.size() - 8), "NOTE: \r\n");
    // The exit: a blank screen on black, light cyan left from the last highlight.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(rig.rowText(row), "");
    EXPECT_EQ(rig.console.attributeAt(40, 12), 0x0B);
    EXPECT_EQ(rig.console.cursor(), (Cursor{1, 1}));
    // The file must be created with 0666 reduced by the process umask. umask can only be read by
    // setting it, so the lambda sets it to 0 and at once restores the old value.
    EXPECT_EQ(std::filesystem::status("ANSI.APP").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0666 & ~[] {
                  const auto m = ::umask(0);  // an int on Windows, a mode_t elsewhere
                  ::umask(m);
                  return m;
              }()));
}

TEST_F(Session, TaggedKindsRunInMenuOrderWhateverTheTaggingOrder) {
    // Tagged as Dist, Ansi, Musik, but the forms follow menu order. So the "first" answers land in
    // ANSI.APP, "second" in MUSIK.APP and "third" in Dist.APP.
    tagKinds(rig.keys, {ApplicationKind::Dist, ApplicationKind::Ansi, ApplicationKind::Musik});
    rig.keys.type("\r").type(fullPassAnswers("first")).type("Y");
    rig.keys.type(fullPassAnswers("second")).type("Y").type(fullPassAnswers("third")).type("Y\x1b");
    EXPECT_EQ(run(), 0);
    EXPECT_NE(readFile("ANSI.APP").find("\r\nALiAS: first1\r\n"), std::string::npos);
    EXPECT_NE(readFile("MUSIK.APP").find("\r\nALiAS: second1\r\n"), std::string::npos);
    EXPECT_NE(readFile("Dist.APP").find("\r\nBBS Name: third1\r\n"), std::string::npos);
    EXPECT_FALSE(testing::fileExists("VGA.APP"));
    // Exactly three entries in the scratch directory: no file is written for untagged kinds and no
    // other file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 3);
}

TEST_F(Session, AfterEnterNoRowIsTaggedAndTheCursorRowStays) {
    tagKinds(rig.keys, {ApplicationKind::Vga});  // cursor ends on row 16
    rig.keys.extended(scan::up).type("\r").type(fullPassAnswers("v")).type("Y\x1b");
    // Stop before the exit steps to look at the menu: break at the final wait.
    rig.keys.breakAfter(3 + 1 + 1 + fullPassAnswers("v").size() + 1);
    EXPECT_EQ(run(), 255);
    EXPECT_EQ(rig.console.characterAt(7, 15), ' ');
    EXPECT_EQ(rig.console.characterAt(54, 15), ' ');
    EXPECT_EQ(rig.console.attributeAt(15, 15), 0x4B);  // row 15 highlighted again
    EXPECT_TRUE(testing::fileExists("VGA.APP"));
}

TEST_F(Session, SecondFormOfOneEnterEchoesInDarkGrey) {
    rig.display.keepHistory = true;
    tagKinds(rig.keys, {ApplicationKind::Ansi, ApplicationKind::Vga});
    rig.keys.type("\r").type(fullPassAnswers("a")).type("Y").type(fullPassAnswers("b")).type("Y\x1b");
    EXPECT_EQ(run(), 0);
    // Keys: title, two Spaces, Enter; then the first form's first answer.
    const std::size_t firstForm = 4, secondForm = firstForm + fullPassAnswers("a").size() + 1;
    // Frame firstForm + 1 follows the first answer key of the first form, where cell (9, 5) has
    // attribute 0x0B. The second form's matching frame shows the typed 'b' with attribute 0x08.
    EXPECT_EQ(rig.display.history.at(firstForm + 1).cells[cellOffset(9, 5) + 1], 0x0B);
    EXPECT_EQ(rig.display.history.at(secondForm + 1).cells[cellOffset(9, 5)], 'b');
    EXPECT_EQ(rig.display.history.at(secondForm + 1).cells[cellOffset(9, 5) + 1], 0x08);
}

TEST_F(Session, ASecondCycleOfAKindReplacesItsFile) {
    tagKinds(rig.keys, {ApplicationKind::Rip});
    rig.keys.type("\r").type(fullPassAnswers("old-and-long")).type("Y");
    // The first Enter left the highlight on row 17, so Up returns to RIP's row 16 to tag it again
    // and start a second form.
    rig.keys.extended(scan::up).type(" \r").type(fullPassAnswers("n")).type("Y\x1b");
    EXPECT_EQ(run(), 0);
    const std::string file = readFile("RIP.APP");
    // The shorter second file must not keep any tail of the longer first one.
    EXPECT_EQ(file.find("old"), std::string::npos);
    EXPECT_NE(file.find("ALiAS: n1\r\n"), std::string::npos);
}

TEST_F(Session, EscAtTheTitleOnlyLeadsToTheMenu) {
    // Drops the keys the fixture had queued, so the first key here is the Esc that meets the title
    // prompt.
    rig.keys.discardQueuedKeys();
    rig.keys.type("\x1b").extended(scan::down).type("\x1b");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(rig.keys.remaining(), 0u);
}

TEST_F(Session, AnExistingLongerFileKeepsNoneOfItsOldBytes) {
    // 5000 bytes is far longer than the 383 written, so any leftover byte would show.
    std::ofstream(scratch + "/ANSI.APP") << std::string(5000, '#');
    tagKinds(rig.keys, {ApplicationKind::Ansi});
    rig.keys.type("\rZed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY\x1b");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readFile("ANSI.APP"), workedExampleFile());
}

TEST_F(Session, HighBytesAreWrittenAsTheyWereTyped) {
    tagKinds(rig.keys, {ApplicationKind::Ansi});
    // substr(3) drops the first answer from fullPassAnswers("a"), so the three high bytes and
    // their Enter stand in for it.
    rig.keys.type("\r\x84\xE1\xFF\r").type(fullPassAnswers("a").substr(3)).type("Y\x1b");
    EXPECT_EQ(run(), 0);
    EXPECT_NE(readFile("ANSI.APP").find("\r\nALiAS: \x84\xE1\xFF\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zorkat
