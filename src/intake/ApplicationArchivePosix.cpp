// The archive's operating-system calls on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ApplicationArchive.h"
#include "FileErrorsPosix.h"
#include "ProgramStop.h"

namespace zorkat {

namespace {

// Turns an errno value into the program's file error number and throws it at the given place; it
// never returns.
[[noreturn]] void fail(int platformError, FailurePlace place) {
    throw RunTimeError(fileErrorNumber(platformError), place);
}

void makeDirectory(const std::filesystem::path& directory) {
    // A path that already exists is not an error here. The process umask narrows mkdir's mode.
    if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) fail(errno, archiveCreatePlace);
}

// Exclusive creation: a name already taken, by anything at all, moves on to the next one.
int createFirstFree(const std::filesystem::path& directory, std::string_view fileName) {
    // The time is read once, so every numbered name tried carries the same second.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (int attempt = 1; attempt <= archiveAttempts; ++attempt) {
        const std::filesystem::path path = directory / archiveNameFor(fileName, local, attempt);
        // O_EXCL makes an existing name fail with EEXIST, so no existing file is ever opened or
        // truncated.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        // Any other error, such as a missing or unwritable directory, stops at once instead of
        // trying more names.
        if (errno != EEXIST) fail(errno, archiveCreatePlace);
    }
    // All archiveAttempts names were already taken within the same second; this is reported as the
    // file existing.
    fail(EEXIST, archiveCreatePlace);
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A write interrupted by a signal is retried with the same bytes.
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            // errno is saved before close(), which may change it.
            const int error = errno;
            ::close(fd);
            fail(error, archiveWritePlace);
        }
        // A write that takes nothing and reports no error is treated as a full disk.
        if (written == 0) {
            ::close(fd);
            throw RunTimeError(errorNumber::diskFull, archiveWritePlace);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void archiveApplicationFile(const std::filesystem::path& directory, const KindSpec& spec, const AnswerSheet& sheet) {
    makeDirectory(directory);
    const int fd = createFirstFree(directory, spec.fileName);
    writeAll(fd, applicationFileText(spec, sheet));
    // A close interrupted by a signal is not reported as a failure.
    if (::close(fd) != 0 && errno != EINTR) fail(errno, archiveClosePlace);
}

}  // namespace zorkat
