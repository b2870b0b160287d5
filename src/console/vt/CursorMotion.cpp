/*
 * Picks the shortest sequence that moves the cursor: an absolute move is the starting choice, and
 * relative moves within the same row or column replace it when they are strictly shorter.
 */
#include "CursorMotion.h"

namespace zorkat::terminal {

namespace {
// CSI with an optional count: a count of 1 (the default) is left out.
std::string csi(int count, char finalByte) {
    std::string s = "\x1b[";
    if (count != 1) s += std::to_string(count);
    s += finalByte;
    return s;
}

std::string absoluteMove(Place to) {
    std::string s = "\x1b[";
    // Defaults are left out: row 1 column 1 gives ESC [ H, row 5 column 1 gives ESC [ 5 H, row 1
    // column 7 gives ESC [ 1 ; 7 H.
    if (to.row != 1 || to.column != 1) s += std::to_string(to.row);
    if (to.column != 1) s += ';' + std::to_string(to.column);
    s += 'H';
    return s;
}

void keepShorter(std::string& best, std::string candidate) {
    // Strictly shorter only, so on a tie the earlier candidate, the absolute move first, stays.
    if (candidate.size() < best.size()) best = std::move(candidate);
}
}  // namespace

std::string cursorMotion(std::optional<Place> from, Place to) {
    if (from == to) return {};
    std::string best = absoluteMove(to);
    if (!from) return best;
    if (from->row == to.row) {
        if (to.column == 1) keepShorter(best, "\r");
        // Row 5, column 10 to 12: absolute ESC [ 5 ; 12 H is 7 bytes, ESC [ 12 G is 5, and ESC [ 2
        // C is 4, so the relative move wins.
        keepShorter(best, csi(to.column, 'G'));
        if (to.column > from->column) keepShorter(best, csi(to.column - from->column, 'C'));
        if (to.column < from->column) keepShorter(best, csi(from->column - to.column, 'D'));
    } else if (from->column == to.column) {
        if (to.row > from->row) keepShorter(best, csi(to.row - from->row, 'B'));
        if (to.row < from->row) keepShorter(best, csi(from->row - to.row, 'A'));
    } else if (to.column == 1 && to.row == from->row + 1) {
        keepShorter(best, "\r\n");  // the row below exists, so this line feed cannot scroll
    }
    return best;
}

}  // namespace zorkat::terminal
