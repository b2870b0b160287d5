// The Windows file writer against the real file system (under wine in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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

TEST_F(FileOutputWindows, ASecondWriterWaitsUntilTheFirstHasClosed) {
    FileOutput first;
    ASSERT_EQ(first.create("ANSI.APP"), 0);
    ASSERT_EQ(first.write("first, "), 0);
    std::atomic<bool> secondCreated{false};
    std::thread second([&secondCreated] {
        FileOutput file;
        EXPECT_EQ(file.create("ANSI.APP"), 0);
        secondCreated = true;
        EXPECT_EQ(file.write("second\r\n"), 0);
        EXPECT_EQ(file.close(), 0);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(secondCreated) << "the second writer did not wait for the lock";
    EXPECT_EQ(first.write("still first\r\n"), 0);
    EXPECT_EQ(first.close(), 0);
    second.join();
    EXPECT_EQ(readFile("ANSI.APP"), "second\r\n");  // one writer's whole file, not a mix
}

TEST_F(FileOutputWindows, FailuresGiveTheirNumbers) {
    std::filesystem::create_directory("ANSI.APP");
    FileOutput directory;
    EXPECT_EQ(directory.create("ANSI.APP"), 5);
    FileOutput nowhere;
    EXPECT_EQ(nowhere.create("no/such/folder/ANSI.APP"), 3);
}

}  // namespace
}  // namespace zorkat
