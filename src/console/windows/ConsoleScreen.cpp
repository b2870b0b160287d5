/*
 * Writes each paint CellPainter chooses into the program's screen buffer: each run becomes one row
 * of CHAR_INFO for WriteConsoleOutputW, then the cursor is placed and its visibility changed only
 * when it differs from before. refit() fits the buffer to the window again and makes the next
 * paint whole.
 */
#include "ConsoleScreen.h"

#include <windows.h>

#include <vector>

#include "ConsoleGuard.h"

namespace zorkat::windows {

namespace {

BufferSize sizeOf(WindowCells window) { return BufferSize{window.columns, window.rows}; }

SHORT shortOf(int value) { return static_cast<SHORT>(value); }

}  // namespace

ConsoleScreen::ConsoleScreen(void* buffer) : buffer_(buffer), painter_(sizeOf(fitBufferToWindow(buffer))) {}

void ConsoleScreen::refit() { painter_.resize(sizeOf(fitBufferToWindow(buffer_))); }

bool ConsoleScreen::paint(const ScreenImage& cells, Cursor cursor, bool blinkShown) {
    const CellPaint paint = painter_.paint(cells, cursor, blinkShown);
    std::vector<CHAR_INFO> row;
    for (const CellRun& run : paint.runs) {
        // One vector serves every run, resized to each run's length.
        row.resize(run.cells.size());
        for (std::size_t i = 0; i < run.cells.size(); ++i) {
            row[i].Char.UnicodeChar = static_cast<WCHAR>(run.cells[i].character);
            row[i].Attributes = run.cells[i].attributes;
        }
        const int width = static_cast<int>(row.size());
        // A run of 5 cells at row 3, column 10 fills columns 10 to 14 of row 3, read from a 5 x 1
        // source.
        SMALL_RECT area{shortOf(run.column), shortOf(run.row), shortOf(run.column + width - 1), shortOf(run.row)};
        // The first failed write stops the paint; later runs and the cursor are left as they were.
        if (WriteConsoleOutputW(buffer_, row.data(), COORD{shortOf(width), 1}, COORD{0, 0}, &area) == 0) return false;
    }
    if (paint.cursor) {
        SetConsoleCursorPosition(buffer_, COORD{shortOf(paint.cursor->column), shortOf(paint.cursor->row)});
    }
    // The notice paint has no cursor, so the cursor is hidden while it shows and shown again with
    // the screen.
    if (paint.cursor.has_value() != cursorShown_) {
        CONSOLE_CURSOR_INFO info{};
        GetConsoleCursorInfo(buffer_, &info);  // keeps the PC's cursor size set on taking over
        info.bVisible = paint.cursor ? TRUE : FALSE;
        SetConsoleCursorInfo(buffer_, &info);
        cursorShown_ = paint.cursor.has_value();
    }
    return true;
}

bool ConsoleScreen::ringBell() {
    // Processed output, the buffer's default: the bell sounds and nothing is written or moved.
    DWORD written = 0;
    return WriteConsoleW(buffer_, L"\a", 1, &written, nullptr) != 0;
}

}  // namespace zorkat::windows
