// Several instances writing the same kind's file at once: the file may be replaced, but it is
// always one writer's complete file, never a mix.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ApplicationFile.h"
#include "IntakeFixtures.h"
#include "ProgramStop.h"

namespace zorkat {
namespace {

using testing::readFile;

// The sheet of writer `writer` in its pass `pass`: every slot names both, so a mix shows.
AnswerSheet sheetOf(int writer, int pass) {
    AnswerSheet sheet;
    for (int slot = 1; slot <= AnswerSheet::slotCount; ++slot) {
        sheet.setSlot(slot, ByteString("writer " + std::to_string(writer) + " pass " + std::to_string(pass) + " slot " +
                                       std::to_string(slot)));
    }
    return sheet;
}

std::string fileOf(const KindSpec& kind, const AnswerSheet& sheet) {
    std::string file = std::string(kind.banner) + "\r\n";
    for (int slot = 1; slot <= AnswerSheet::slotCount; ++slot) file += std::string(sheet.slot(slot).view()) + "\r\n";
    return file;
}

// Writer processes that write the kind's file once for every byte on their own start pipe and
// answer each pass on a shared pipe: '+' done, '-' failed.
class ConcurrentWriters : public testing::InScratchDirectory {
protected:
    static constexpr int writers = 4;

    void TearDown() override {
        for (int fd : starts_) ::close(fd);
        for (pid_t child : children_) ::waitpid(child, nullptr, 0);
        if (done_ >= 0) ::close(done_);
        InScratchDirectory::TearDown();
    }

    void startWriters(const KindSpec& kind) {
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        done_ = done[0];
        for (int writer = 0; writer < writers; ++writer) {
            int start[2];
            ASSERT_EQ(::pipe(start), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Only the parent may hold the write ends of the start pipes, so each writer sees
                // its own pipe end when the parent closes it.
                for (int fd : starts_) ::close(fd);
                ::close(start[1]);
                ::close(done[0]);
                writerProcess(kind, writer, start[0], done[1]);
            }
            ::close(start[0]);
            starts_.push_back(start[1]);
            children_.push_back(child);
        }
        ::close(done[1]);
    }

    // One pass by every writer at once; true when each of them succeeded.
    bool allWriteOnce() {
        for (int fd : starts_) {
            if (::write(fd, "w", 1) != 1) return false;
        }
        bool succeeded = true;
        for (int answer = 0; answer < writers; ++answer) {
            char result = '-';
            if (::read(done_, &result, 1) != 1) return false;
            succeeded = succeeded && result == '+';
        }
        return succeeded;
    }

private:
    [[noreturn]] static void writerProcess(const KindSpec& kind, int writer, int start, int done) {
        char go;
        for (int pass = 0; ::read(start, &go, 1) == 1; ++pass) {
            char result = '+';
            try {
                writeApplicationFile(kind, sheetOf(writer, pass));
            } catch (const RunTimeError&) {
                result = '-';
            }
            if (::write(done, &result, 1) != 1) break;
        }
        ::_exit(0);
    }

    std::vector<int> starts_;
    std::vector<pid_t> children_;
    int done_ = -1;
};

TEST_F(ConcurrentWriters, EveryResultIsOneWritersCompleteFile) {
    const KindSpec& kind = kindSpecFor(ApplicationKind::Ansi);
    startWriters(kind);
    for (int pass = 0; pass < 100; ++pass) {
        ASSERT_TRUE(allWriteOnce()) << "a writer failed in pass " << pass;
        // Writers take turns, so the file is one of this pass's files, whole.
        const std::string file = readFile(std::string(kind.fileName));
        bool oneWriters = false;
        for (int writer = 0; writer < writers; ++writer)
            oneWriters = oneWriters || file == fileOf(kind, sheetOf(writer, pass));
        ASSERT_TRUE(oneWriters) << "pass " << pass << " left:\n" << file;
    }
}

}  // namespace
}  // namespace zorkat
