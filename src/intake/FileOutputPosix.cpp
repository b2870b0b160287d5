#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "FileErrorsPosix.h"
#include "FileOutput.h"
#include "LockPatience.h"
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

// Waits, briefly, for any other instance writing the same file in place. A file system without
// locks writes unlocked rather than lose the candidate's answers.
int lockForWriting(int fd) {
    const auto giveUp = std::chrono::steady_clock::now() + lockPatience;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            if (std::chrono::steady_clock::now() >= giveUp) return 0;
            std::this_thread::sleep_for(lockRetryInterval);
            continue;
        }
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return 0;
        return -1;
    }
    return 0;
}

int truncateToNothing(int fd) {
    while (::ftruncate(fd, 0) != 0) {
        if (errno != EINTR) return -1;
    }
    return 0;
}

// All of `bytes` at `offset`, or -1 with errno set.
int writeAllAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return -1;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return 0;
}

// What the file at `name` holds now, read through a descriptor of its own, which must be the same
// file as `fd`. -1 with errno set when it cannot be read whole.
int readWhole(const std::filesystem::path& name, int fd, std::string& contents) {
    const int reader = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (reader < 0) return -1;
    struct stat ours {};
    struct stat theirs {};
    int result = 0;
    if (::fstat(fd, &ours) != 0 || ::fstat(reader, &theirs) != 0) {
        result = -1;
    } else if (ours.st_dev != theirs.st_dev || ours.st_ino != theirs.st_ino) {
        errno = EBUSY;  // the name was given to another file meanwhile
        result = -1;
    } else {
        std::array<char, 4096> buffer{};
        for (;;) {
            const ssize_t got = ::read(reader, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result = -1;
                break;
            }
            if (got == 0) break;
            contents.append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
    const int error = errno;
    ::close(reader);
    errno = error;
    return result;
}

// Only a directory that refuses any new file sends the writer to write the file in place; every
// other failure to create the temporary file (too many open files, no inodes left) is an error
// of its own, and the file is left as it is. A name too long for the temporary beside it is the
// same refusal, for this one name.
bool directoryRefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

int setBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

bool isSymbolicLink(const std::filesystem::path& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A hidden name beside `target` that no other writer uses: this process's id and a count.
std::filesystem::path temporaryNameFor(const std::filesystem::path& directory, const std::string& base, int attempt) {
    return directory / ("." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp");
}

// Creates a temporary file in `directory`; -1 with errno set when the directory refuses.
int createTemporary(const std::filesystem::path& directory, const std::string& base, mode_t mode,
                    std::filesystem::path& created) {
    for (int attempt = 1;; ++attempt) {
        const std::filesystem::path path = temporaryNameFor(directory, base, attempt);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, mode);
        if (fd >= 0) {
            created = path;
            return fd;
        }
        if (errno != EEXIST) return -1;  // a name left by a writer that died is simply passed over
    }
}

std::filesystem::path directoryOf(const std::filesystem::path& name) {
    return name.has_parent_path() ? name.parent_path() : std::filesystem::path(".");
}

// The data on disk before the name points at it, so that even a system crash leaves no empty file
// under the name. Where the file system cannot sync, that is as good as it gets.
int syncData(int fd) {
    if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP) return 0;
    return -1;
}

}  // namespace

// The directory refuses a new file, but the file itself may be written: in place. Its old contents
// are read first (once this writer holds the lock, so a writer still at work on the file never
// sees it cut under it) and kept until the new ones are complete, to be put back if they cannot be.
std::uint8_t FileOutput::startInPlace(int fd) {
    if (setBlocking(fd) != 0 || lockForWriting(fd) != 0) return lastError();
    std::string contents;
    if (readWhole(target_, fd, contents) != 0) return lastError();
    if (truncateToNothing(fd) != 0) return lastError();
    original_ = std::move(contents);
    return 0;
}

// The new contents could not be completed: the old ones go back under the name.
void FileOutput::restoreOriginal() {
    if (!original_ || handle_ < 0) return;
    const int fd = static_cast<int>(handle_);
    if (truncateToNothing(fd) == 0 && writeAllAt(fd, *original_, 0) == 0) ::fsync(fd);
    original_.reset();
}

FileOutput::~FileOutput() {
    restoreOriginal();
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::uint8_t FileOutput::create(const std::string& name) {
    letFileSizeLimitsFailWrites();
    target_ = name;
    // The file as it is: its type and mode decide the way, and whether it may be written at all.
    // Non-blocking only for the open itself: a FIFO without a reader fails at once instead of
    // hanging the program.
    const int existing = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (existing < 0) {
        const int error = errno;
        if (error != ENOENT && !isSymbolicLink(target_)) return fileErrorNumber(error);
        // Nothing there, or a link to replace: a new file, 0666 less the umask.
        const int fd = createTemporary(directoryOf(target_), target_.filename().string(), 0666, temporary_);
        if (fd < 0) return lastError();
        handle_ = fd;
        finish_ = Finish::replace;
        return 0;
    }
    handle_ = existing;
    finish_ = Finish::inPlace;
    struct stat status {};
    if (::fstat(existing, &status) != 0) return lastError();
    // A device or FIFO takes the bytes as they come: nothing to lock or truncate.
    if (!S_ISREG(status.st_mode)) return setBlocking(existing) == 0 ? 0 : lastError();
    const int fd = createTemporary(directoryOf(target_), target_.filename().string(), 0600, temporary_);
    if (fd < 0) {
        if (!directoryRefusesNewFiles(errno)) return lastError();
        return startInPlace(existing);
    }
    ::close(existing);
    handle_ = fd;
    finish_ = Finish::replace;
    return ::fchmod(fd, status.st_mode & 0777) == 0 ? 0 : lastError();  // the replaced file's mode
}

std::uint8_t FileOutput::createNew(const std::filesystem::path& directory, NameForAttempt names) {
    letFileSizeLimitsFailWrites();
    target_ = directory;
    names_ = std::move(names);
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) return lastError();
    const int fd = createTemporary(directory, names_(1), 0600, temporary_);
    if (fd < 0) return lastError();
    handle_ = fd;
    finish_ = Finish::takeFreeName;
    // Read access as the directory grants it: a sysop opens the archive to staff by opening the directory.
    const mode_t mode = 0600 | (status.st_mode & S_IRGRP) | (status.st_mode & S_IROTH);
    return ::fchmod(fd, mode) == 0 ? 0 : lastError();
}

std::uint8_t FileOutput::write(std::string_view bytes) {
    const int fd = static_cast<int>(handle_);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // No room, and no error to say so, is a full disk.
            const std::uint8_t error = written < 0 ? lastError() : errorNumber::diskFull;
            restoreOriginal();
            return error;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::uint8_t FileOutput::close() {
    const int fd = static_cast<int>(handle_);
    // A device or FIFO has nothing to sync; a file written in place gets its old contents back when
    // the new ones cannot be synced.
    const bool synced = (finish_ == Finish::inPlace && !original_) || syncData(fd) == 0;
    const int syncError = errno;
    if (!synced) restoreOriginal();
    original_.reset();
    handle_ = -1;
    // After EINTR the descriptor is gone all the same, and the bytes were already written.
    if (::close(fd) != 0 && errno != EINTR) return lastError();
    if (!synced) return fileErrorNumber(syncError);
    switch (finish_) {
        case Finish::inPlace: return 0;
        case Finish::replace:
            if (::rename(temporary_.c_str(), target_.c_str()) != 0) return lastError();
            temporary_.clear();
            return 0;
        case Finish::takeFreeName:
            // A second link under the new name is made only where that name is free; then the
            // temporary name goes.
            for (int attempt = 1;; ++attempt) {
                const std::string name = names_(attempt);
                if (name.empty()) return fileErrorNumber(EEXIST);
                if (::link(temporary_.c_str(), (target_ / name).c_str()) == 0) break;
                if (errno != EEXIST) return lastError();
            }
            ::unlink(temporary_.c_str());
            temporary_.clear();
            return 0;
    }
    return 0;
}

std::uint8_t FileOutput::makePrivateDirectory(const std::filesystem::path& directory) {
    if (::mkdir(directory.c_str(), 0700) != 0) return errno == EEXIST ? 0 : lastError();
    // The umask may have taken away more than the group's and others' bits.
    return ::chmod(directory.c_str(), 0700) == 0 ? 0 : lastError();
}

}  // namespace zorkat
