/*
 * Checks windowsFileErrorNumber against a table of Windows error codes and the runtime error
 * numbers they should become, with code 0 falling to 162.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "FileErrorsWindows.h"

namespace zorkat {
namespace {

// The mapping the README documents, for the failures a test cannot provoke.
TEST(FileErrorsWindows, WindowsErrorsMapToTheDocumentedNumbers) {
    // Code 1295 is written as a plain number, with its name in the trailing comment.
    const std::pair<DWORD, int> table[] = {
        {ERROR_FILE_NOT_FOUND, 3},    {ERROR_PATH_NOT_FOUND, 3},      {ERROR_INVALID_NAME, 3},
        {ERROR_BAD_NETPATH, 3},       {ERROR_TOO_MANY_OPEN_FILES, 4}, {ERROR_ACCESS_DENIED, 5},
        {ERROR_SHARING_VIOLATION, 5}, {ERROR_LOCK_VIOLATION, 5},      {ERROR_INVALID_HANDLE, 6},
        {ERROR_DISK_FULL, 101},       {ERROR_HANDLE_DISK_FULL, 101},  {1295, 101},  // ERROR_DISK_QUOTA_EXCEEDED,
        {ERROR_WRITE_PROTECT, 150},   {ERROR_NOT_READY, 152},         {ERROR_WRITE_FAULT, 160},
        {ERROR_GEN_FAILURE, 162},     {ERROR_INVALID_PARAMETER, 162}, {0, 162},
    };
    // Streaming the Windows code names the entry that failed, since a failure message would
    // otherwise show only the two numbers.
    for (auto [windowsError, number] : table) {
        EXPECT_EQ(windowsFileErrorNumber(windowsError), number) << "Windows error " << windowsError;
    }
}

}  // namespace
}  // namespace zorkat
