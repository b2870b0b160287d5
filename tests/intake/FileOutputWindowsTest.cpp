// The Windows file writer against the real file system (under wine in CI).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FileOutput.h"
#include "IntakeFixtures.h"

namespace zorkat {
namespace {

using testing::readFile;

class FileOutputWindows : public testing::InScratchDirectory {};

TEST_F(FileOutputWindows, ReplacesAnOlderFileWhole) {
    std::filesystem::create_directory("sub");
    { std::ofstream("sub/ANSI.APP") << "an older and much longer file than the new one\r\n"; }
    FileOutput file;
    ASSERT_EQ(file.create("sub/ANSI.APP"), 0);
    ASSERT_EQ(file.write("new\r\n"), 0);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(readFile("sub/ANSI.APP"), "new\r\n");
}

// Two writers at once, and one that never finishes: the name holds one whole file at every moment.
TEST_F(FileOutputWindows, OnlyFinishedFilesTakeTheName) {
    { std::ofstream("ANSI.APP", std::ios::binary) << "older\r\n"; }
    {
        FileOutput unfinished;
        ASSERT_EQ(unfinished.create("ANSI.APP"), 0);
        ASSERT_EQ(unfinished.write("cut short"), 0);
    }  // a failure unwinds here
    EXPECT_EQ(readFile("ANSI.APP"), "older\r\n");
    FileOutput first;
    ASSERT_EQ(first.create("ANSI.APP"), 0);
    ASSERT_EQ(first.write("first, "), 0);
    FileOutput second;
    ASSERT_EQ(second.create("ANSI.APP"), 0);
    ASSERT_EQ(second.write("second\r\n"), 0);
    ASSERT_EQ(second.close(), 0);
    EXPECT_EQ(readFile("ANSI.APP"), "second\r\n");
    ASSERT_EQ(first.write("still first\r\n"), 0);
    ASSERT_EQ(first.close(), 0);
    EXPECT_EQ(readFile("ANSI.APP"), "first, still first\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
        << "a temporary file was left";
}

TEST_F(FileOutputWindows, ANewFileTakesTheFirstFreeName) {
    { std::ofstream("COPY.APP", std::ios::binary) << "earlier\r\n"; }
    FileOutput copy;
    ASSERT_EQ(
        copy.createNew(".", [](int attempt) { return attempt == 1   ? "COPY.APP"
                                                     : attempt == 2 ? "COPY-2.APP"
                                                                    : ""; }),
        0);
    ASSERT_EQ(copy.write("copy\r\n"), 0);
    ASSERT_EQ(copy.close(), 0);
    EXPECT_EQ(readFile("COPY.APP"), "earlier\r\n");
    EXPECT_EQ(readFile("COPY-2.APP"), "copy\r\n");
    FileOutput noName;
    ASSERT_EQ(noName.createNew(".", [](int attempt) { return attempt == 1 ? "COPY.APP" : ""; }), 0);
    ASSERT_EQ(noName.write("x"), 0);
    EXPECT_EQ(noName.close(), 162);  // every name taken
}

TEST_F(FileOutputWindows, FailuresGiveTheirNumbers) {
    std::filesystem::create_directory("ANSI.APP");
    FileOutput directory;
    EXPECT_EQ(directory.create("ANSI.APP"), 5);
    FileOutput nowhere;
    EXPECT_EQ(nowhere.create("no/such/folder/ANSI.APP"), 3);
}

// On file systems that mounted-file-systems.sh prepares (ZORKAT_MOUNTS names their root), which
// show the writer's fallback: a directory whose file system has no inode left, and a read-only
// directory holding a writable file of a file system with room for one page.
class FileOutputWindowsMounted : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("ZORKAT_MOUNTS");
        if (root == nullptr) GTEST_SKIP() << "run by mounted-file-systems.sh, which mounts the file systems";
        root_ = root;
    }
    [[nodiscard]] std::string at(const std::string& name) const { return root_ + "\\" + name; }

private:
    std::string root_;
};

constexpr const char* olderFile = "an older, complete file\r\n";

// A temporary that cannot be made for want of room is an error, not a reason to write in place:
// the old file stays whole.
TEST_F(FileOutputWindowsMounted, NoRoomForATemporaryLeavesTheFileAlone) {
    ASSERT_EQ(readFile(at("full\\ANSI.APP")), olderFile);
    FileOutput file;
    EXPECT_EQ(file.create(at("full\\ANSI.APP")), 101);
    EXPECT_EQ(readFile(at("full\\ANSI.APP")), olderFile);
}

// In place, where the directory refuses a new file: new contents that cannot be completed (more
// than the file system holds), or a writer that never finishes, give the old ones back; new ones
// that fit take their place.
TEST_F(FileOutputWindowsMounted, InPlaceTheOldContentsComeBackWhenTheNewCannotBeCompleted) {
    const std::string name = at("ro\\ANSI.APP");
    ASSERT_EQ(readFile(name), olderFile);
    {
        FileOutput tooLong;
        ASSERT_EQ(tooLong.create(name), 0);
        EXPECT_EQ(tooLong.write(std::string(3000, 'x')), 0);
        EXPECT_EQ(tooLong.write(std::string(6000, 'y')), 101);
    }
    EXPECT_EQ(readFile(name), olderFile);
    {
        FileOutput unfinished;
        ASSERT_EQ(unfinished.create(name), 0);
        ASSERT_EQ(unfinished.write("cut short"), 0);
    }  // a failure unwinds here
    EXPECT_EQ(readFile(name), olderFile);
    FileOutput fits;
    ASSERT_EQ(fits.create(name), 0);
    ASSERT_EQ(fits.write("new\r\n"), 0);
    ASSERT_EQ(fits.close(), 0);
    EXPECT_EQ(readFile(name), "new\r\n");
}

}  // namespace
}  // namespace zorkat
