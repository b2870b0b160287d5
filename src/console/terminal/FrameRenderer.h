#pragma once
// Turns console frames into terminal output. It alone keeps both sides of the picture: the frame the
// terminal should show (the back buffer) and what it shows now (the front buffer). A render sends
// only the cells that differ, with the fewest colour changes and cursor moves, as one string written
// in one go. Pure: no file descriptors, no clock.
#include <array>
#include <optional>
#include <string>

#include "ColourSequences.h"
#include "CursorMotion.h"
#include "Display.h"
#include "GlyphEncoding.h"
#include "ScreenImage.h"

namespace zorkat::terminal {

struct TerminalSize {
    int columns = screenColumns;
    int rows = screenRows;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

struct RenderStyle {
    Charset charset = Charset::utf8;
    ColourDepth colours = ColourDepth::sgr16;
};

class FrameRenderer {
public:
    FrameRenderer(RenderStyle style, TerminalSize size);

    // The terminal changed size: everything it shows is unknown, as after forgetScreen().
    void resize(TerminalSize size);
    // Drops every assumption about the terminal (contents, colours, cursor place and visibility):
    // the next render repaints everything and moves the cursor absolutely.
    void forgetScreen();

    // The frame the terminal should show from the next render on.
    void setFrame(const ScreenImage& cells, Cursor cursor);
    // The output that makes the terminal show the frame set last. Blinking cells show their glyph
    // when `blinkShown`, otherwise only their background. Empty before the first frame.
    std::string render(bool blinkShown);
    // Both steps at once.
    std::string render(const ScreenImage& cells, Cursor cursor, bool blinkShown);

    [[nodiscard]] bool hasFrame() const { return haveFrame_; }
    // A frame was set that no render has sent yet.
    [[nodiscard]] bool hasUnsentFrame() const { return unsent_; }
    // The frame has a visible glyph that blinks, so the blink phase changes what is shown.
    [[nodiscard]] bool hasBlinkingGlyph() const { return anyBlinkingGlyph_; }
    // The frame shows nothing but blank cells.
    [[nodiscard]] bool frameIsBlank() const { return blank_; }
    // The blink phase of the last render.
    [[nodiscard]] bool renderedBlinkShown() const { return lastBlinkShown_; }
    // The terminal cannot show the frame: the notice is shown instead. A terminal one row short
    // (80 x 24, as most open) shows frames whose row 25 is blank and does not hold the cursor.
    [[nodiscard]] bool tooSmall() const;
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

    [[nodiscard]] bool looksSame(const ShownCell& shown, const ShownCell& wanted) const;
    [[nodiscard]] bool penDraws(const ShownCell& cell) const;  // the pen as it is draws this cell alike
    [[nodiscard]] int shownRows() const;                       // 24 in a terminal one row short
    void moveTo(std::string& out, Place to, int rowIndex);
    void setPen(std::string& out, const ShownCell& cell);
    std::string renderNotice() const;

    RenderStyle style_;
    TerminalSize size_;
    ScreenImage wanted_{};  // the back buffer
    Cursor wantedCursor_{};
    bool haveFrame_ = false;
    bool unsent_ = false;
    bool anyBlinkingGlyph_ = false;
    bool blank_ = true;
    bool lastRowSpared_ = false;  // row 25 shows nothing (blanks on black) and holds no cursor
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
