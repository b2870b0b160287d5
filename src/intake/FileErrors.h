#pragma once
#include <cstdint>

namespace zorkat {

// The error number reported for a failed file operation, from the platform's errno.
std::uint8_t fileErrorNumber(int platformError);

}  // namespace zorkat
