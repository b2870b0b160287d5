/*
 * Gives the web page only the cells that changed since the last image handed over, and every cell
 * on the first call.
 */
#include "CellChanges.h"

namespace zorkat::web {

std::vector<std::uint8_t> CellChanges::handOver(const ScreenImage& cells) {
    std::vector<std::uint8_t> changes;
    for (std::size_t cell = 0; cell < screenImageBytes / 2; ++cell) {
        const std::size_t at = 2 * cell;
        if (shown_ && (*shown_)[at] == cells[at] && (*shown_)[at + 1] == cells[at + 1]) continue;
        // Four bytes per cell: the index's low byte, then its high byte (cell 300 gives 44, 1),
        // then the cell's two image bytes.
        changes.insert(changes.end(), {static_cast<std::uint8_t>(cell & 0xFF), static_cast<std::uint8_t>(cell >> 8),
                                       cells[at], cells[at + 1]});
    }
    shown_ = cells;
    return changes;
}

}  // namespace zorkat::web
