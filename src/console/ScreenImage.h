#pragma once
// The screen layout shared by the console and the built-in pictures: 25 rows of 80 cells, row 1
// first, each cell a code page 437 character byte followed by its attribute byte.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zorkat {

inline constexpr int screenColumns = 80;
inline constexpr int screenRows = 25;
inline constexpr std::size_t screenImageBytes = 2 * screenColumns * screenRows;  // 4000

using ScreenImage = std::array<std::uint8_t, screenImageBytes>;

// Byte offset of the character of the cell at (column, row), both 1-based; the attribute follows it.
constexpr std::size_t cellOffset(int column, int row) {
    return 2 * static_cast<std::size_t>(screenColumns * (row - 1) + (column - 1));
}

}  // namespace zorkat
