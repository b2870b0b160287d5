#pragma once
#include <array>
#include <cstdint>

#include "ByteString.h"
#include "TextAttribute.h"

namespace zorkat {

inline constexpr int firstKindRow = 14;  // rows 14 to 19 belong to the kinds, in menu order
inline constexpr int lastKindRow = 19;
inline constexpr int blankMenuRow = 20;  // a blank row that belongs to no kind
inline constexpr int menuRowCount = blankMenuRow - firstKindRow + 1;
inline constexpr int menuFirstColumn = 7;  // the menu's picture leaves columns 7 to 54 of its rows blank
inline constexpr int menuLastColumn = 54;
inline constexpr int menuTitleCentre = 30;  // each title is centred on this column
inline constexpr std::uint8_t menuHighlightBack = colour::red, menuHighlightText = colour::lightCyan;

struct MenuRow {
    ByteString title;
    std::uint8_t colour = 0;  // text colour when not highlighted
    bool tagged = false;      // shown by the triangles beside the row
};

struct MenuState {
    int cursorRow = firstKindRow;  // the highlighted row, always a kind's
    int widestTitle = 0;           // of the menu titles, once set; places the tag markers one column outside
    std::uint8_t lastKey = ' ';
    std::array<MenuRow, menuRowCount> rows{};

    MenuRow& row(int screenRow) { return rows.at(static_cast<std::size_t>(screenRow - firstKindRow)); }
    [[nodiscard]] const MenuRow& row(int screenRow) const {
        return rows.at(static_cast<std::size_t>(screenRow - firstKindRow));
    }
};

}  // namespace zorkat
