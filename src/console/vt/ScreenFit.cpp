/*
 * Picks which rows of the 80 x 25 image a window of fewer than 25 rows shows. rowsShowingSomething
 * marks the rows that show anything or hold the cursor. rowsToShow walks those marks to find the
 * cursor's block and the span of all content. It then narrows a range of allowed view tops with
 * holding, for the cursor, then the block, then the content, and takes the range's topmost view.
 */
#include "ScreenFit.h"

#include <algorithm>
#include <array>

#include "GlyphEncoding.h"
#include "TextAttribute.h"

namespace zorkat::terminal {

namespace {

using RowsShowing = std::array<bool, screenRows + 2>;  // by row, 1 to 25; 0 and 26 stay false

RowsShowing rowsShowingSomething(const ScreenImage& cells, Cursor cursor) {
    RowsShowing showing{};
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns && !showing[static_cast<std::size_t>(row)]; ++column) {
            const std::size_t at = cellOffset(column, row);
            showing[static_cast<std::size_t>(row)] =
                !isBlankGlyph(cells[at]) || backgroundOf(cells[at + 1]) != colour::black;
        }
    }
    // Set after the scan, so the cursor's row counts even when it is blank; the content walks in
    // rowsToShow rely on it to stop.
    showing[static_cast<std::size_t>(cursor.row)] = true;
    return showing;
}

// The tops of the views that hold rows `first` to `last`, within `tops`; unchanged where none can.
struct Tops {
    int lowest;
    int highest;
};

// An earlier rule wins over a later one that cannot fit. Example with height 20: tops {1, 5} and
// rows 3 to 24 give {max(1, 5), min(5, 3)} = {5, 3}, which is empty, so {1, 5} stands.
Tops holding(Tops tops, int first, int last, int height) {
    const Tops narrowed{std::max(tops.lowest, last - height + 1), std::min(tops.highest, first)};
    return narrowed.lowest <= narrowed.highest ? narrowed : tops;
}

}  // namespace

std::optional<ShownRows> rowsToShow(const ScreenImage& cells, Cursor cursor, TerminalSize window) {
    if (windowTooSmall(window)) return std::nullopt;
    if (window.rows >= screenRows) return ShownRows{};
    const int height = window.rows;
    const int cursorRow = std::clamp(cursor.row, 1, screenRows);
    const RowsShowing showing = rowsShowingSomething(cells, Cursor{cursor.column, cursorRow});
    auto at = [&showing](int row) { return showing[static_cast<std::size_t>(row)]; };

    // Rows 0 and 26 are never marked, so the block's walks stop at the screen's edges.
    int blockFirst = cursorRow, blockLast = cursorRow;
    while (at(blockFirst - 1)) --blockFirst;
    while (at(blockLast + 1)) ++blockLast;
    int contentFirst = 1, contentLast = screenRows;
    while (!at(contentFirst)) ++contentFirst;
    while (!at(contentLast)) --contentLast;

    Tops tops = holding(Tops{1, screenRows - height + 1}, cursorRow, cursorRow, height);
    if (blockLast - blockFirst + 1 > height) {
        // A block higher than the view: the view stays inside it, around the cursor.
        tops = Tops{std::max(tops.lowest, blockFirst), std::min(tops.highest, blockLast - height + 1)};
    } else {
        tops = holding(tops, blockFirst, blockLast, height);
    }
    tops = holding(tops, contentFirst, contentLast, height);
    return ShownRows{tops.lowest, height};
}

}  // namespace zorkat::terminal
