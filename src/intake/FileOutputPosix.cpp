#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "FileErrorsPosix.h"
#include "FileOutput.h"
#include "ProgramStop.h"

namespace zorkat {

std::uint8_t fileErrorNumber(int platformError) {
    switch (platformError) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return errorNumber::pathNotFound;
        case EMFILE:
        case ENFILE: return errorNumber::tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY: return errorNumber::accessDenied;
        case EBADF: return errorNumber::invalidHandle;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return errorNumber::diskFull;
        case EROFS: return errorNumber::writeProtected;
        case ENXIO:
        case ENODEV:
        case EAGAIN: return errorNumber::driveNotReady;
        default:  // EIO and anything the platform has no closer match for
            return errorNumber::generalFailure;
    }
}

namespace {

std::uint8_t lastError() { return fileErrorNumber(errno); }

// Under a file-size limit the kernel sends SIGXFSZ, whose default action kills the process
// without a word. Ignored, the write fails with EFBIG instead and the stop reports a full disk.
void letFileSizeLimitsFailWrites() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

// Waits for any other instance writing the same file. A file system without locks writes unlocked
// rather than lose the candidate's answers.
int lockForWriting(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return 0;
        return -1;
    }
    return 0;
}

// Opened without O_TRUNC: the old contents go only once this writer holds the lock, so a writer
// still at work on the file never sees it cut under it. Devices and FIFOs are neither locked nor
// truncated, as O_TRUNC would leave them alone.
int takeOver(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return -1;
    if (!S_ISREG(status.st_mode)) return 0;
    if (lockForWriting(fd) != 0) return -1;
    while (::ftruncate(fd, 0) != 0) {
        if (errno != EINTR) return -1;
    }
    return 0;
}

}  // namespace

FileOutput::~FileOutput() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::uint8_t FileOutput::create(const std::string& name) {
    letFileSizeLimitsFailWrites();
    // Non-blocking only for the open itself: a FIFO without a reader fails at once instead of
    // hanging the program.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return lastError();
    handle_ = fd;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return lastError();
    if (takeOver(fd) != 0) return lastError();
    return 0;
}

std::uint8_t FileOutput::write(std::string_view bytes) {
    const int fd = static_cast<int>(handle_);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return lastError();
        if (written == 0) return errorNumber::diskFull;  // no room, and no error to say so
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::uint8_t FileOutput::close() {
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    // After EINTR the descriptor is gone all the same, and the bytes were already written.
    if (::close(fd) != 0 && errno != EINTR) return lastError();
    return 0;
}

}  // namespace zorkat
