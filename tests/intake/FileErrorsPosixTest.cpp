#include <gtest/gtest.h>

#include <cerrno>

#include "FileErrorsPosix.h"

namespace zorkat {
namespace {

// The mapping the README documents, for the failures a test cannot provoke as root.
TEST(FileErrorsPosix, PlatformErrorsMapToTheDocumentedNumbers) {
    const std::pair<int, int> table[] = {
        {ENOENT, 3},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},    {EMFILE, 4},   {ENFILE, 4},   {EACCES, 5},
        {EPERM, 5},   {EISDIR, 5},  {ETXTBSY, 5},      {EBADF, 6},    {ENOSPC, 101}, {EDQUOT, 101}, {EFBIG, 101},
        {EROFS, 150}, {ENXIO, 152}, {ENODEV, 152},     {EAGAIN, 152}, {EIO, 162},    {EINVAL, 162}, {0, 162},
    };
    for (auto [platform, number] : table) EXPECT_EQ(fileErrorNumber(platform), number) << "errno " << platform;
}

}  // namespace
}  // namespace zorkat
