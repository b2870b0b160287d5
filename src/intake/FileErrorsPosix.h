#pragma once
#include <cstdint>

namespace zorkat {

// The error number reported for a failed file operation, from its errno (the table is in the
// README). Defined beside the POSIX file output.
std::uint8_t fileErrorNumber(int platformError);

}  // namespace zorkat
