#pragma once
// Turns console frames into terminal output: the escape-sequence painter of EdgeCore's frames. It
// keeps what the terminal shows now (the front buffer); a render compares the frame with it and sends
// only the cells that differ, with the fewest colour changes and cursor moves, as one string written
// in one go. Pure: no file descriptors, no clock.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "ColourSequences.h"
#include "CursorMotion.h"
#include "Display.h"
#include "GlyphEncoding.h"
#include "ScreenImage.h"
#include "SingleByteCharset.h"

namespace zorkat::terminal {

struct TerminalSize {
    int columns = screenColumns;
    int rows = screenRows;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

struct RenderStyle {
    Charset charset = Charset::utf8;
    ColourDepth colours = ColourDepth::sgr16;
    // Rows whose bytes are those of the last render, in the same blink phase, are not compared
    // cell by cell. Off only to weigh what it saves (the benchmarks).
    bool skipUnchangedRows = true;
    std::shared_ptr<const SingleByteCharset> singleByte{};  // the table of Charset::singleByte
};

class FrameRenderer {
public:
    FrameRenderer(RenderStyle style, TerminalSize size);

    // The terminal changed size: everything it shows is unknown, as after forgetScreen().
    void resize(TerminalSize size);
    // Drops every assumption about the terminal (contents, colours, cursor place and visibility):
    // the next render repaints everything and moves the cursor absolutely.
    void forgetScreen();

    // The output that makes the terminal show `cells` with the cursor at `cursor`. Blinking cells
    // show their glyph when `blinkShown`, otherwise only their background.
    std::string render(const ScreenImage& cells, Cursor cursor, bool blinkShown);

    // Too small for any frame: the notice shows instead.
    [[nodiscard]] bool tooSmall() const;
    // Too small for `cells` with the cursor at `cursor`. One row short (80 x 24, as most terminals
    // open) is enough for a frame whose row 25 is blank and does not hold the cursor.
    [[nodiscard]] bool tooSmallFor(const ScreenImage& cells, Cursor cursor) const;
    // Where the console's top left cell lands: centred, at the origin in an 80 x 25 terminal.
    [[nodiscard]] Place origin() const;

private:
    struct ShownCell {
        std::uint8_t glyph;  // as it looks: blanks for hidden blinking cells
        int foreground;
        int background;
    };
    struct Pen {
        int foreground = -1;  // -1: the terminal's default colour
        int background = -1;
    };

    struct ChangedCells {
        std::string bytes;
        int firstRow = -1;  // rows of the first and last cell drawn
        int lastRow = -1;
    };

    // The three steps of a render: forget the screen's contents, draw the cells that differ from
    // the front buffer, put the cursor where the console has it.
    void resetScreen(std::string& out);
    ChangedCells drawChangedCells(const ScreenImage& cells, bool blinkShown);
    void placeCursor(std::string& out, Cursor cursor);
    [[nodiscard]] bool rowAsLastRendered(const ScreenImage& cells, int row, bool blinkShown) const;
    std::string noticeOnce();

    [[nodiscard]] bool looksSame(const ShownCell& shown, const ShownCell& wanted) const;
    [[nodiscard]] bool penDraws(const ShownCell& cell) const;  // the pen as it is draws this cell alike
    [[nodiscard]] int shownRows() const;                       // 24 in a terminal one row short
    void moveTo(std::string& out, Place to, int rowIndex);
    void setPen(std::string& out, const ShownCell& cell);
    std::string renderNotice() const;

    RenderStyle style_;
    TerminalSize size_;
    std::array<std::optional<ShownCell>, screenColumns * screenRows> shown_{};  // the front buffer
    std::optional<ScreenImage> lastFrame_;                                      // what the shown cells were drawn from
    bool lastBlinkShown_ = true;
    Pen pen_{};
    std::optional<Place> terminalCursor_;
    bool cursorVisible_ = false;  // hidden by the take-over sequence
    bool repaintAll_ = true;
    bool noticeShown_ = false;
};

}  // namespace zorkat::terminal
