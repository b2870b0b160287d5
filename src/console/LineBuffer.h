#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace zorkat {

// The line editor's 128-byte buffer: the line being edited from byte 0, then its CR LF once ended.
// Bytes further on keep what earlier lines left there; `highWater` says up to where they may be
// brought back with Ctrl-D and Ctrl-F.
struct LineBuffer {
    static constexpr std::size_t capacity = 128;
    static constexpr std::size_t maxLineLength = capacity - 2;  // room for CR LF

    std::array<std::uint8_t, capacity> bytes{};
    std::size_t length = 0;     // characters of the current line
    std::size_t highWater = 0;  // 0 before the very first line
};

}  // namespace zorkat
