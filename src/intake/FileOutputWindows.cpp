#include <windows.h>

#include <algorithm>
#include <string>

#include "FileErrorsWindows.h"
#include "FileOutput.h"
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

// Waits for any other instance writing the same file: the whole file, and anything past its end,
// is locked until this writer closes it. Only then do the old contents go, so a writer still at work
// on the file never sees it cut under it. Devices are neither locked nor truncated.
bool takeOver(HANDLE file) {
    if (GetFileType(file) != FILE_TYPE_DISK) return true;
    OVERLAPPED fromStart{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &fromStart) == 0) return false;
    return SetEndOfFile(file) != 0;
}

}  // namespace

FileOutput::~FileOutput() {
    if (handle_ != -1) CloseHandle(handleOf(handle_));
}

std::uint8_t FileOutput::create(const std::string& name) {
    // Shared, so a second instance opens the file too and then waits for the lock.
    const HANDLE file = CreateFileW(wideName(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    handle_ = reinterpret_cast<std::intptr_t>(file);
    if (!takeOver(file)) return lastError();
    return 0;
}

std::uint8_t FileOutput::write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
        if (WriteFile(handleOf(handle_), bytes.data(), chunk, &written, nullptr) == 0) return lastError();
        if (written == 0) return errorNumber::diskFull;  // no room, and no error to say so
        bytes.remove_prefix(written);
    }
    return 0;
}

std::uint8_t FileOutput::close() {
    const HANDLE file = handleOf(handle_);
    handle_ = -1;
    // Closing releases the lock too, but only eventually; the next writer should not wait for that.
    OVERLAPPED fromStart{};
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &fromStart);
    if (CloseHandle(file) == 0) return lastError();
    return 0;
}

}  // namespace zorkat
