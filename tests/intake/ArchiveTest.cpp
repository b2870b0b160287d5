// The archive of application files: every written file is also kept under a name never reused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "ApplicationArchive.h"
#include "IntakeFixtures.h"
#include "ProgramFlow.h"

namespace zorkat {
namespace {

using testing::fullPassAnswers;
using testing::readFile;
using testing::tagKinds;

// tm_year counts from 1900 and tm_mon from 0, so year 126 and month 11 print as 2026 and 12,
// giving the stamp 20261213-154501. Attempt 1 adds nothing to the name. A higher attempt goes in
// before the last dot as -2 or -999, or at the end when the name has no extension.
TEST(ArchiveName, StampThenNameWithTheAttemptBeforeTheExtension) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 13;
    when.tm_hour = 15;
    when.tm_min = 45;
    when.tm_sec = 1;
    EXPECT_EQ(archiveNameFor("ANSI.APP", when, 1), "20261213-154501-ANSI.APP");
    EXPECT_EQ(archiveNameFor("Cour.APP", when, 2), "20261213-154501-Cour-2.APP");
    EXPECT_EQ(archiveNameFor("MUSIK.APP", when, 999), "20261213-154501-MUSIK-999.APP");
    EXPECT_EQ(archiveNameFor("NOTES", when, 3), "20261213-154501-NOTES-3");
    // Month 0, day 2 and hour 3 come out zero-padded as 01, 02 and 03.
    when.tm_mon = 0;
    when.tm_mday = 2;
    when.tm_hour = 3;
    EXPECT_EQ(archiveNameFor("VGA.APP", when, 1), "20260102-034501-VGA.APP");
}

// directory_iterator gives no fixed order, so the paths are sorted to let tests index them the
// same way on each run.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class Archive : public testing::InScratchDirectory {
protected:
    // The constructor queues "x" before each test's own keys, the key that gets the caller past
    // the title.
    Archive() { rig.keys.type("x"); }
    // stopOf yields nothing when the program returns without stopping, which counts as status 0.
    // Otherwise the stop's stdout line is kept for the test to check, and its status is returned.
    int run(const std::string& archive) {
        const auto stop = testing::stopOf([&] { runApplication(rig.console, archive); });
        if (!stop) return 0;
        stopLine = stop->stdoutText;
        return stop->status;
    }
    testing::ConsoleRig rig;
    std::string stopLine;
};

TEST_F(Archive, EveryConfirmedFormIsKeptAndNoneOverwritten) {
    // Names this second and the next are taken already: they must survive untouched.
    std::filesystem::create_directory("kept");
    // Both now and now+1 are taken, so a run that crosses into the next second still finds its
    // attempt-1 name in use.
    const std::time_t now = std::time(nullptr);
    for (std::time_t t : {now, now + 1}) {
        std::tm local{};
        localtime_r(&t, &local);
        std::ofstream("kept/" + archiveNameFor("ANSI.APP", local, 1)) << "earlier caller";
    }
    // Ansi twice in one run, then Vga: three copies, besides the two earlier ones.
    tagKinds(rig.keys, {ApplicationKind::Ansi});
    rig.keys.type("\r").type(fullPassAnswers("a")).type("Y");
    rig.keys.extended(72).type("  ");  // the cursor is on Vga now: up to Ansi, tag both
    rig.keys.type("\r").type(fullPassAnswers("b")).type("Y").type(fullPassAnswers("c")).type("Y\x1b");
    EXPECT_EQ(run("kept"), 0);

    const auto files = filesIn("kept");
    // Five files: the two earlier ones plus the three confirmed forms, two Ansi and one Vga.
    ASSERT_EQ(files.size(), 5u);
    std::multiset<std::string> contents;
    // The optional -2 to -9 suffix allows for the taken stamps, which push the new Ansi copies to
    // later attempts.
    const std::regex name(R"(\d{8}-\d{6}-(ANSI|VGA)(-[2-9])?\.APP)");
    for (const auto& file : files) {
        EXPECT_TRUE(std::regex_match(file.filename().string(), name)) << file;
        contents.insert(readFile(file.string()));
    }
    EXPECT_EQ(contents.count("earlier caller"), 2u);
    // ANSI.APP now holds the second Ansi form (b), written over the first, so the first form (a)
    // survives only in the archive.
    const std::string lastAnsi = readFile("ANSI.APP");
    EXPECT_NE(lastAnsi.find("ALiAS: b1"), std::string::npos);
    EXPECT_EQ(contents.count(lastAnsi), 1u) << "the copy is the file, byte for byte";
    EXPECT_EQ(contents.count(readFile("VGA.APP")), 1u);
    const auto firstAnsi = std::find_if(contents.begin(), contents.end(),
                                        [](const std::string& c) { return c.find("ALiAS: a1") != std::string::npos; });
    EXPECT_NE(firstAnsi, contents.end()) << "the first caller's application is still there";
}

TEST_F(Archive, AMissingDirectoryIsCreated) {
    tagKinds(rig.keys, {ApplicationKind::Cour});
    rig.keys.type("\r").type(fullPassAnswers("a")).type("Y\x1b");
    EXPECT_EQ(run("new"), 0);
    const auto files = filesIn("new");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().ends_with("-Cour.APP")) << files[0];
    EXPECT_EQ(readFile(files[0].string()), readFile("Cour.APP"));
}

TEST_F(Archive, AFailedCopyStopsAtItsOwnPlaceAndKeepsTheFile) {
    std::ofstream("plain-file") << "x";
    // Both failures report 003 at 0015:0001. The 0015 step is not one of the 0014 positions of the
    // file writes in the failure tests, so it marks the archive copy.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"no/such/parent", "Runtime error 003 at 0015:0001.\r\n"},  // ENOENT
        {"plain-file", "Runtime error 003 at 0015:0001.\r\n"},      // ENOTDIR
    };
    for (const auto& [directory, line] : cases) {
        const std::string archive = directory;  // clang 14 cannot capture a structured binding
        SCOPED_TRACE(archive);
        // Removing the file means the check below can only pass if this case's run wrote ANSI.APP
        // anew.
        std::filesystem::remove("ANSI.APP");
        // Each case gets a fresh rig, since the keys of an earlier run are already used up.
        testing::ConsoleRig local("x");
        tagKinds(local.keys, {ApplicationKind::Ansi});
        local.keys.type("\r").type(fullPassAnswers("a")).type("Y\x1b");
        const auto stop = testing::stopOf([&] { runApplication(local.console, archive); });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status, 3);
        EXPECT_EQ(stop->stdoutText, line);
        // The application file is written before the copy fails, so it stays.
        EXPECT_NE(readFile("ANSI.APP").find("ALiAS: a1"), std::string::npos);
    }
}

// Copies hold real names and phone numbers: nobody but the owner reads them, whatever the umask,
// until the sysop opens the directory to others.
TEST_F(Archive, CopiesArePrivateUnlessTheDirectoryIsOpened) {
    // With a zero umask, the modes seen below are the ones the code asks for itself, not the ones
    // the test's own umask would leave.
    const mode_t previousMask = ::umask(0);
    const KindSpec& ansi = kindSpecFor(ApplicationKind::Ansi);
    // The archive is called directly with an empty sheet, and it creates the missing directory.
    archiveApplicationFile("private", ansi, AnswerSheet{});
    const auto modeOf = [](const std::filesystem::path& path) {
        struct stat status {};
        ::stat(path.c_str(), &status);
        return status.st_mode & 07777;
    };
    EXPECT_EQ(modeOf("private"), 0700u);
    const auto first = filesIn("private");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(modeOf(first[0]), 0600u);
    ::chmod("private", 02750);  // chgrp staff private && chmod g+rxs private
    archiveApplicationFile("private", ansi, AnswerSheet{});
    const auto both = filesIn("private");
    ASSERT_EQ(both.size(), 2u);
    // The new copy is whichever entry is not the first one, and it now also gets group read.
    EXPECT_EQ(modeOf(both[both[0] == first[0] ? 1 : 0]), 0640u);
    ::umask(previousMask);
}

}  // namespace
}  // namespace zorkat
