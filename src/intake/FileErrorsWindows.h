#pragma once
#include <cstdint>

namespace zorkat {

// The error number reported for a failed file operation, from its Windows error code
// (GetLastError; the table is in the README). Defined beside the Windows file output.
std::uint8_t windowsFileErrorNumber(std::uint32_t windowsError);

}  // namespace zorkat
