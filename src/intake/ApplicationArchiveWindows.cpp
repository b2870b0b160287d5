// The archive's operating-system calls on Windows.
#include <windows.h>

#include <ctime>

#include "ApplicationArchive.h"
#include "FileErrorsWindows.h"
#include "ProgramStop.h"

namespace zorkat {

namespace {

// Maps a Windows error code to the program's file error number and throws it at the given place;
// it never returns.
[[noreturn]] void fail(DWORD windowsError, FailurePlace place) {
    throw RunTimeError(windowsFileErrorNumber(windowsError), place);
}

void makeDirectory(const std::filesystem::path& directory) {
    // A directory already at the path is accepted; for any other failure the last error is read
    // again and thrown.
    if (!CreateDirectoryW(directory.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        fail(GetLastError(), archiveCreatePlace);
    }
}

// Exclusive creation: a name already taken, by anything at all, moves on to the next one.
HANDLE createFirstFree(const std::filesystem::path& directory, std::string_view fileName) {
    // The time is read once, so every numbered name tried carries the same second.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    for (int attempt = 1; attempt <= archiveAttempts; ++attempt) {
        const std::filesystem::path path = directory / archiveNameFor(fileName, local, attempt);
        // CREATE_NEW fails on an existing name instead of opening it. Share mode 0 keeps other
        // handles off the copy while it is written.
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD error = GetLastError();
        // Both codes mean the name is taken, so the loop moves on to the next attempt; any other
        // error stops at once.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) fail(error, archiveCreatePlace);
    }
    // All archiveAttempts names were already taken within the same second.
    fail(ERROR_FILE_EXISTS, archiveCreatePlace);
}

void writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // At most 64 KiB goes in each call; for example, a 100000-byte text goes as 65536 and then
        // 34464 bytes.
        const DWORD chunk = bytes.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(bytes.size());
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            // The error is read before CloseHandle, which may change it.
            const DWORD error = GetLastError();
            CloseHandle(file);
            fail(error, archiveWritePlace);
        }
        // A write that takes nothing and reports no error is treated as a full disk.
        if (written == 0) {
            CloseHandle(file);
            throw RunTimeError(errorNumber::diskFull, archiveWritePlace);
        }
        bytes.remove_prefix(written);
    }
}

}  // namespace

void archiveApplicationFile(const std::filesystem::path& directory, const KindSpec& kind, const AnswerSheet& sheet) {
    makeDirectory(directory);
    const HANDLE file = createFirstFree(directory, kind.fileName);
    writeAll(file, applicationFileText(kind, sheet));
    // A failing close is reported at the archive's own close place, after all the bytes went out.
    if (!CloseHandle(file)) fail(GetLastError(), archiveClosePlace);
}

}  // namespace zorkat
