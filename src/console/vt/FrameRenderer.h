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
#include "ScreenFit.h"
#include "ScreenImage.h"
#include "SingleByteCharset.h"

namespace zorkat::terminal {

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

    // The output that makes the terminal show `cells` with the cursor at `cursor`: the rows the
    // fit rule (ScreenFit.h) chooses for the terminal's size, or the notice. Blinking cells show
    // their glyph when `blinkShown`, otherwise only their background.
    std::string render(const ScreenImage& cells, Cursor cursor, bool blinkShown);

    // Too small for any frame: the notice shows instead.
    [[nodiscard]] bool tooSmall() const { return windowTooSmall(size_); }
    [[nodiscard]] TerminalSize window() const { return size_; }
    // The screen's rows the last frame showed.
    [[nodiscard]] ShownRows shownRows() const { return view_; }
    // Where the console's top left cell lands for the last frame: centred, at the origin in an
    // 80 x 25 terminal, above the terminal's first row when the view starts further down.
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
    [[nodiscard]] bool rowAsLastRendered(const ScreenImage& cells, int screenRow, bool blinkShown) const;
    std::string noticeOnce();

    [[nodiscard]] bool looksSame(const ShownCell& shown, const ShownCell& wanted) const;
    [[nodiscard]] bool penDraws(const ShownCell& cell) const;  // the pen as it is draws this cell alike
    void moveTo(std::string& out, Place to, int rowIndex);
    void setPen(std::string& out, const ShownCell& cell);
    std::string renderNotice() const;

    RenderStyle style_;
    TerminalSize size_;
    // The front buffer, by the terminal's row from the view's first.
    std::array<std::optional<ShownCell>, screenColumns * screenRows> shown_{};
    std::optional<ScreenImage> lastFrame_;  // what the shown cells were drawn from, in view_
    ShownRows view_{};
    bool lastBlinkShown_ = true;
    Pen pen_{};
    std::optional<Place> terminalCursor_;
    bool cursorVisible_ = false;  // hidden by the take-over sequence
    bool repaintAll_ = true;
    bool noticeShown_ = false;
};

}  // namespace zorkat::terminal
