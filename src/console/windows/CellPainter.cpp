#include "CellPainter.h"

#include <algorithm>

#include "Cp437.h"
#include "SmallWindowNotice.h"
#include "TextAttribute.h"

namespace zorkat::windows {

namespace {

// Light grey on black: the margins around a centred screen and the too-small notice.
constexpr ConsoleCell plainBlank{u' ', 0x07};

CellRun blankRow(int row, int columns) {
    return CellRun{row, 0, std::vector<ConsoleCell>(static_cast<std::size_t>(std::max(columns, 0)), plainBlank)};
}

}  // namespace

ConsoleCell consoleCellOf(std::uint8_t character, std::uint8_t attribute, bool blinkShown) {
    const bool hidden = blinks(attribute) && !blinkShown;
    const char32_t glyph = hidden || character == 0 ? U' ' : cp437::toUnicode[character];
    return ConsoleCell{static_cast<char16_t>(glyph), static_cast<std::uint16_t>(attribute & ~blinkBit & 0xFF)};
}

CellPainter::CellPainter(BufferSize size) : size_(size) {}

void CellPainter::resize(BufferSize size) {
    size_ = size;
    forgetScreen();
}

void CellPainter::forgetScreen() {
    repaintAll_ = true;
    noticeShown_ = false;
}

BufferPlace CellPainter::origin() const {
    return {(size_.columns - screenColumns) / 2, (size_.rows - view_.count) / 2 - (view_.first - 1)};
}

CellPaint CellPainter::paint(const ScreenImage& cells, Cursor cursor, bool blinkShown) {
    const std::optional<terminal::ShownRows> view = terminal::rowsToShow(cells, cursor, windowOf(size_));
    if (!view) return paintNotice();
    // A view that scrolled needs no more: the front buffer says what each buffer row shows.
    view_ = *view;

    CellPaint paint;
    const BufferPlace o = origin();
    const int top = o.row + view_.first - 1;  // the buffer row of the view's first row
    const bool all = repaintAll_;
    if (all) {
        // The blank rows above and below the screen; the screen's rows follow whole, with blank sides.
        for (int row = 0; row < size_.rows; ++row) {
            if (row < top || row >= top + view_.count) paint.runs.push_back(blankRow(row, size_.columns));
        }
        repaintAll_ = false;
        noticeShown_ = false;
    }

    for (int row = 0; row < view_.count; ++row) {
        std::array<ConsoleCell, screenColumns> wanted{};
        int first = screenColumns, last = -1;
        for (int column = 0; column < screenColumns; ++column) {
            const std::size_t at = cellOffset(column + 1, view_.first + row);
            wanted[static_cast<std::size_t>(column)] = consoleCellOf(cells[at], cells[at + 1], blinkShown);
            if (all || wanted[static_cast<std::size_t>(column)] !=
                           shown_[static_cast<std::size_t>(row * screenColumns + column)]) {
                first = std::min(first, column);
                last = column;
            }
        }
        if (last < 0) continue;
        std::copy(wanted.begin(), wanted.end(), shown_.begin() + row * screenColumns);
        if (all) {
            // The whole buffer row: the side margins with the screen's row between them.
            CellRun run = blankRow(top + row, size_.columns);
            std::copy(wanted.begin(), wanted.end(), run.cells.begin() + o.column);
            paint.runs.push_back(std::move(run));
        } else {
            paint.runs.push_back(CellRun{top + row, o.column + first,
                                         std::vector<ConsoleCell>(wanted.begin() + first, wanted.begin() + last + 1)});
        }
    }
    paint.cursor = BufferPlace{o.column + cursor.column - 1, o.row + cursor.row - 1};
    return paint;
}

CellPaint CellPainter::paintNotice() {
    CellPaint paint;
    if (noticeShown_) return paint;
    noticeShown_ = true;
    repaintAll_ = true;  // the screen comes back whole once the buffer is large enough
    for (int row = 0; row < size_.rows; ++row) paint.runs.push_back(blankRow(row, size_.columns));
    for (const terminal::NoticeLine& line : terminal::smallWindowNotice(size_.columns, size_.rows)) {
        auto& cells = paint.runs[static_cast<std::size_t>(line.row - 1)].cells;
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            cells[static_cast<std::size_t>(line.column - 1) + i].character = static_cast<char16_t>(line.text[i]);
        }
    }
    return paint;  // no cursor: hidden while the notice shows
}

}  // namespace zorkat::windows
