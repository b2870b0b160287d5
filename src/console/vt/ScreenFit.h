#pragma once
// The one rule for how the 80 x 25 screen fits a window, shared by every painter (the escape-
// sequence renderer, the Windows console's cells) and by what the edge core is told.
//
// 25 rows or more: the whole screen, centred. 20 to 24 rows: a view of as many rows, holding the
// cursor's row and the rows the candidate reads with it; it scrolls as the cursor moves. Fewer
// than 20 rows or 80 columns: too small, and a notice shows instead.
//
// The rows to show come from what the screen shows, not from a layout per screen. A row is blank
// when it shows nothing (blanks on black) and does not hold the cursor; a block is a run of rows
// that are not blank. The view is the topmost one that holds, as far as it can: the cursor's row;
// the cursor's block (a menu, a question's box, a list with its prompt), or the part of it
// around the cursor where the block is higher than the window; and everything the screen shows.
// So blank rows at the bottom and top go first, and in 80 x 24 a screen whose row 25 is blank
// shows rows 1 to 24 and never scrolls. Pure: no I/O, no state.
#include <optional>

#include "Display.h"
#include "ScreenImage.h"

namespace zorkat::terminal {

struct TerminalSize {
    int columns = screenColumns;
    int rows = screenRows;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The fewest rows a window needs to show the screen at all.
inline constexpr int fewestRowsShown = 20;

// The screen's rows a window shows: `count` rows from row `first` (1-based).
struct ShownRows {
    int first = 1;
    int count = screenRows;
    friend bool operator==(const ShownRows&, const ShownRows&) = default;
};

// Too small for any frame: narrower than 80 columns or lower than 20 rows.
[[nodiscard]] constexpr bool windowTooSmall(TerminalSize window) {
    return window.columns < screenColumns || window.rows < fewestRowsShown;
}

// The rows of `cells` a window of `window` shows with the cursor at `cursor`; none when too small.
[[nodiscard]] std::optional<ShownRows> rowsToShow(const ScreenImage& cells, Cursor cursor, TerminalSize window);

}  // namespace zorkat::terminal
