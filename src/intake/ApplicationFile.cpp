#include "ApplicationFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "FileErrors.h"
#include "ProgramStop.h"

namespace zorkat {

namespace {

// The places where a result is tested, as reported in the runtime error line.
constexpr std::uint16_t fileWriterUnit = 0x0014;
constexpr FailurePlace createPlace{fileWriterUnit, 0x0001};
constexpr FailurePlace bannerPlace{fileWriterUnit, 0x0002};
constexpr FailurePlace answerLinePlace{fileWriterUnit, 0x0003};
constexpr FailurePlace closePlace{fileWriterUnit, 0x0004};

[[noreturn]] void fail(int platformError, FailurePlace place) {
    throw RunTimeError(fileErrorNumber(platformError), place);
}

int createOrTruncate(const std::string& name) {
    // Non-blocking only for the open itself: a FIFO without a reader fails at once instead of
    // hanging the program.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) fail(errno, createPlace);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error = errno;
        ::close(fd);
        fail(error, createPlace);
    }
    return fd;
}

// One line and its CR LF. A short write means the file system is out of room.
void writeLine(int fd, std::string_view text, FailurePlace place) {
    std::string line(text);
    line += "\r\n";
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t written = ::write(fd, line.data() + done, line.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) fail(errno, place);
        if (written == 0) throw RunTimeError(errorNumber::diskFull, place);
        done += static_cast<std::size_t>(written);
    }
}

// Closes the file when a failed write unwinds past it; the stop's report stays the write's.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int fd() const { return fd_; }
    // The closing step, with its own test.
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) fail(errno, closePlace);
    }

private:
    int fd_;
};

}  // namespace

void writeApplicationFile(const KindSpec& spec, const AnswerSheet& sheet) {
    OpenFile file(createOrTruncate(std::string(spec.fileName)));
    writeLine(file.fd(), spec.banner, bannerPlace);
    for (int slot = 1; slot <= AnswerSheet::slotCount; ++slot) {
        writeLine(file.fd(), sheet.slot(slot).view(), answerLinePlace);
    }
    file.close();
}

}  // namespace zorkat
