#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>

#include "FileErrorsWindows.h"
#include "FileOutput.h"
#include "LockPatience.h"
#include "ProgramStop.h"

namespace zorkat {

namespace {
constexpr DWORD diskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack
}  // namespace

std::uint8_t windowsFileErrorNumber(std::uint32_t windowsError) {
    switch (windowsError) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return errorNumber::pathNotFound;
        case ERROR_TOO_MANY_OPEN_FILES: return errorNumber::tooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return errorNumber::accessDenied;
        case ERROR_INVALID_HANDLE: return errorNumber::invalidHandle;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case diskQuotaExceeded: return errorNumber::diskFull;
        case ERROR_WRITE_PROTECT: return errorNumber::writeProtected;
        case ERROR_NOT_READY: return errorNumber::driveNotReady;
        case ERROR_WRITE_FAULT: return errorNumber::writeFault;
        default: return errorNumber::generalFailure;
    }
}

namespace {

std::uint8_t lastError() { return windowsFileErrorNumber(GetLastError()); }

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::wstring wideName(const std::string& name) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
    return wide;
}

// Waits, briefly, for any other instance writing the same file in place: the whole file, and
// anything past its end, is locked until this writer closes it.
bool lockForWriting(HANDLE file) {
    const auto giveUp = std::chrono::steady_clock::now() + lockPatience;
    for (;;) {
        OVERLAPPED fromStart{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &fromStart))
            return true;
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) return false;
        if (std::chrono::steady_clock::now() >= giveUp) return true;
        std::this_thread::sleep_for(lockRetryInterval);
    }
}

bool rewind(HANDLE file) { return SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) != 0; }

bool truncateToNothing(HANDLE file) { return rewind(file) && SetEndOfFile(file) != 0; }

// What the file holds from its start, read through the writer's own handle (a lock shuts out
// every other handle).
bool readWhole(HANDLE file, std::string& contents) {
    if (!rewind(file)) return false;
    std::array<char, 4096> buffer{};
    for (;;) {
        DWORD got = 0;
        if (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) == 0) return false;
        if (got == 0) return true;
        contents.append(buffer.data(), got);
    }
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
        if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Only a directory that refuses any new file sends the writer to write the file in place; every
// other failure to create the temporary file (too many open files, a full disk) is an error of
// its own, and the file is left as it is. A name too long for the temporary beside it is the same
// refusal, for this one name.
bool directoryRefusesNewFiles(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_FILENAME_EXCED_RANGE;
}

// A name beside the target that no other writer uses: this process's id and a count.
HANDLE createTemporary(const std::filesystem::path& directory, const std::wstring& base,
                       std::filesystem::path& created) {
    for (int attempt = 1;; ++attempt) {
        const std::filesystem::path path = directory / (L"." + base + L"." + std::to_wstring(GetCurrentProcessId()) +
                                                        L"-" + std::to_wstring(attempt) + L".tmp");
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            created = path;
            return file;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return file;
    }
}

std::filesystem::path directoryOf(const std::filesystem::path& name) {
    return name.has_parent_path() ? name.parent_path() : std::filesystem::path(L".");
}

}  // namespace

// The directory refuses a new file, but the file itself may be written: in place. Its old contents
// are read first (once this writer holds the lock, so a writer still at work on the file never
// sees it cut under it) and kept until the new ones are complete, to be put back if they cannot be.
// The handle given is closed; the writer's own reads and writes.
std::uint8_t FileOutput::startInPlace(int) {
    CloseHandle(handleOf(handle_));
    handle_ = -1;
    const HANDLE file = CreateFileW(target_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    handle_ = reinterpret_cast<std::intptr_t>(file);
    std::string contents;
    if (!lockForWriting(file) || !readWhole(file, contents) || !truncateToNothing(file)) return lastError();
    original_ = std::move(contents);
    return 0;
}

// The new contents could not be completed: the old ones go back under the name.
void FileOutput::restoreOriginal() {
    if (!original_ || handle_ == -1) return;
    const HANDLE file = handleOf(handle_);
    if (truncateToNothing(file) && writeAll(file, *original_)) FlushFileBuffers(file);
    original_.reset();
}

FileOutput::~FileOutput() {
    restoreOriginal();
    if (handle_ != -1) CloseHandle(handleOf(handle_));
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
}

std::uint8_t FileOutput::create(const std::string& name) {
    target_ = wideName(name);
    // A symbolic link (or other reparse point) at the name is replaced, not followed.
    const DWORD attributes = GetFileAttributesW(target_.c_str());
    const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Shared, so a second instance writing in place opens the file too and then waits for the lock.
    const HANDLE existing = link ? INVALID_HANDLE_VALUE
                                 : CreateFileW(target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!link && existing == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) return lastError();
    if (existing != INVALID_HANDLE_VALUE) {
        handle_ = reinterpret_cast<std::intptr_t>(existing);
        finish_ = Finish::inPlace;
        if (GetFileType(existing) != FILE_TYPE_DISK) return 0;  // a device takes the bytes as they come
    }
    const HANDLE file = createTemporary(directoryOf(target_), target_.filename().wstring(), temporary_);
    if (file == INVALID_HANDLE_VALUE) {
        if (existing == INVALID_HANDLE_VALUE || !directoryRefusesNewFiles(GetLastError())) return lastError();
        return startInPlace(0);
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    finish_ = Finish::replace;
    if (existing == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(existing);
    // Hidden, archive and the like stay as they were on the file replaced.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0 ? 0 : lastError();
}

std::uint8_t FileOutput::createNew(const std::filesystem::path& directory, NameForAttempt names) {
    target_ = directory;
    names_ = std::move(names);
    const std::string first = names_(1);
    const HANDLE file = createTemporary(directory, wideName(first), temporary_);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    handle_ = reinterpret_cast<std::intptr_t>(file);
    finish_ = Finish::takeFreeName;
    return 0;
}

std::uint8_t FileOutput::write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
        const bool wrote = WriteFile(handleOf(handle_), bytes.data(), chunk, &written, nullptr) != 0;
        if (!wrote || written == 0) {
            // No room, and no error to say so, is a full disk.
            const std::uint8_t error = wrote ? errorNumber::diskFull : lastError();
            restoreOriginal();
            return error;
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

std::uint8_t FileOutput::close() {
    const HANDLE file = handleOf(handle_);
    handle_ = -1;
    if (finish_ == Finish::inPlace) {
        // The new contents are on disk before the old ones are let go; the other writers should
        // not wait for the lock to go with the handle, which happens only eventually.
        if (original_ && FlushFileBuffers(file) == 0) {
            const std::uint8_t error = lastError();
            handle_ = reinterpret_cast<std::intptr_t>(file);
            restoreOriginal();
            return error;
        }
        original_.reset();
        OVERLAPPED fromStart{};
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &fromStart);
        return CloseHandle(file) == 0 ? lastError() : 0;
    }
    // The data on disk before the name points at it.
    const bool flushed = FlushFileBuffers(file) != 0;
    const DWORD flushError = GetLastError();
    if (CloseHandle(file) == 0) return lastError();
    if (!flushed) return windowsFileErrorNumber(flushError);
    if (finish_ == Finish::replace) {
        if (MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
            return lastError();
        temporary_.clear();
        return 0;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails where the name is taken.
    for (int attempt = 1;; ++attempt) {
        const std::string name = names_(attempt);
        if (name.empty()) return windowsFileErrorNumber(ERROR_FILE_EXISTS);
        if (MoveFileExW(temporary_.c_str(), (target_ / wideName(name)).c_str(), MOVEFILE_WRITE_THROUGH) != 0) break;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return lastError();
    }
    temporary_.clear();
    return 0;
}

// A new directory inherits its parent's access rules, which are the sysop's to set on Windows.
std::uint8_t FileOutput::makePrivateDirectory(const std::filesystem::path& directory) {
    if (CreateDirectoryW(directory.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return lastError();
}

}  // namespace zorkat
