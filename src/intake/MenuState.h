#pragma once
#include <array>
#include <cstdint>

#include "ByteString.h"

namespace zorkat {

inline constexpr int firstMenuRow = 14;  // rows 14 to 19 belong to the kinds in menu order
inline constexpr int lastKindRow = 19;
inline constexpr int lastMenuRow = 20;  // a blank row that belongs to no kind

inline constexpr std::uint8_t blankMarker = ' ';
inline constexpr std::uint8_t leftTagMarker = 16;   // right-pointing triangle
inline constexpr std::uint8_t rightTagMarker = 17;  // left-pointing triangle

struct MenuRow {
    ByteString title;
    std::int16_t colour = 0;  // text colour when not highlighted
    std::int16_t tagged = 0;  // 1 while tagged, and then the markers are the triangles
    std::uint8_t leftMarker = blankMarker;
    std::uint8_t rightMarker = blankMarker;
};

struct MenuState {
    std::int16_t cursorRow = firstMenuRow;
    std::int16_t widestTitle = 42;
    std::uint8_t lastKey = ' ';
    std::array<MenuRow, lastMenuRow - firstMenuRow + 1> rows{};

    MenuRow& row(int screenRow) { return rows.at(static_cast<std::size_t>(screenRow - firstMenuRow)); }
    [[nodiscard]] const MenuRow& row(int screenRow) const {
        return rows.at(static_cast<std::size_t>(screenRow - firstMenuRow));
    }
};

}  // namespace zorkat
