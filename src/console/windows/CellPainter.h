#pragma once
// Turns console frames into cells of a Windows console screen buffer, which has the PC's model:
// a grid of characters with attributes. Pure, like FrameRenderer, and built on every platform:
// the cells come out as plain numbers (the fields of a CHAR_INFO), so the same tests run
// everywhere and the Windows edge only hands the runs to WriteConsoleOutputW.
//
// It keeps what the buffer shows (the front buffer) and paints only the rows that changed, each
// as one run from its first changed cell to its last: most frames (an echoed key, a blink) are a
// single short run.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "Display.h"
#include "ScreenFit.h"
#include "ScreenImage.h"

namespace zorkat::windows {

// One cell as a CHAR_INFO holds it: a UTF-16 character and the attribute word.
struct ConsoleCell {
    char16_t character = u' ';
    std::uint16_t attributes = 0;
    friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// Cells to write on one row of the buffer, starting at `column`; both 0-based, as the console
// API counts.
struct CellRun {
    int row = 0;
    int column = 0;
    std::vector<ConsoleCell> cells;
};

struct BufferSize {
    int columns = screenColumns;
    int rows = screenRows;
    friend bool operator==(const BufferSize&, const BufferSize&) = default;
};

struct BufferPlace {
    int column = 0;  // 0-based
    int row = 0;
    friend bool operator==(const BufferPlace&, const BufferPlace&) = default;
};

// What one paint changes: the runs, in order, and where the cursor shows (none: hidden).
struct CellPaint {
    std::vector<CellRun> runs;
    std::optional<BufferPlace> cursor;
};

// The console cell of a PC cell. The console's attribute word has the PC's own colour bits
// (blue, green, red, intensity; the background four bits up), so the colours pass as they are;
// the blink bit, which the console would take for a bright background, is dropped, and a blinking
// glyph in its hidden phase is a blank. Code page 437 bytes become their Unicode glyphs, byte 0 a
// space.
ConsoleCell consoleCellOf(std::uint8_t character, std::uint8_t attribute, bool blinkShown);

class CellPainter {
public:
    explicit CellPainter(BufferSize size);

    // The buffer changed size: what it shows is unknown, as after forgetScreen().
    void resize(BufferSize size);
    // The next paint writes every cell of the buffer, the margins around a centred screen too.
    void forgetScreen();

    // The runs that make the buffer show `cells` with the cursor at `cursor`, blinking glyphs
    // shown when `blinkShown`: the rows the fit rule (ScreenFit.h) chooses for the buffer's size,
    // or, in a buffer too small for any, a notice, painted once.
    CellPaint paint(const ScreenImage& cells, Cursor cursor, bool blinkShown);

    [[nodiscard]] bool tooSmall() const { return terminal::windowTooSmall(windowOf(size_)); }
    [[nodiscard]] terminal::TerminalSize window() const { return windowOf(size_); }
    // Where the screen's top left cell lands for the last paint: centred, at the origin in an
    // 80 x 25 buffer, above the buffer's first row when the view starts further down.
    [[nodiscard]] BufferPlace origin() const;

private:
    static terminal::TerminalSize windowOf(BufferSize size) { return {size.columns, size.rows}; }
    CellPaint paintNotice();

    BufferSize size_;
    terminal::ShownRows view_{};
    // The front buffer, by the buffer's row from the view's first.
    std::array<ConsoleCell, screenColumns * screenRows> shown_{};
    bool repaintAll_ = true;
    bool noticeShown_ = false;
};

}  // namespace zorkat::windows
