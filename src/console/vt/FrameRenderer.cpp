#include "FrameRenderer.h"

#include <algorithm>

#include "SmallWindowNotice.h"
#include "TextAttribute.h"

namespace zorkat::terminal {

namespace {
constexpr const char* resetAndClear = "\x1b[0m\x1b[2J";
constexpr const char* hideCursor = "\x1b[?25l";
constexpr const char* showCursor = "\x1b[?25h";
// Skipping a short run of cells by printing them again can be cheaper than a cursor move.
constexpr int longestReprint = 4;
}  // namespace

FrameRenderer::FrameRenderer(RenderStyle style, TerminalSize size) : style_(style), size_(size) {}

void FrameRenderer::resize(TerminalSize size) {
    size_ = size;
    forgetScreen();
}

void FrameRenderer::forgetScreen() {
    repaintAll_ = true;
    noticeShown_ = false;
    cursorVisible_ = false;
    pen_ = Pen{};
    terminalCursor_.reset();
}

Place FrameRenderer::origin() const {
    return {(size_.columns - screenColumns) / 2 + 1, (size_.rows - view_.count) / 2 + 1 - (view_.first - 1)};
}

bool FrameRenderer::looksSame(const ShownCell& shown, const ShownCell& wanted) const {
    if (shown.background != wanted.background) return false;
    if (isBlankGlyph(shown.glyph) && isBlankGlyph(wanted.glyph)) return true;  // no foreground to see
    return shown.glyph == wanted.glyph && shown.foreground == wanted.foreground;
}

bool FrameRenderer::penDraws(const ShownCell& cell) const {
    return looksSame(ShownCell{cell.glyph, pen_.foreground, pen_.background}, cell);
}

void FrameRenderer::setPen(std::string& out, const ShownCell& cell) {
    const bool needForeground = !isBlankGlyph(cell.glyph) && pen_.foreground != cell.foreground;
    const bool needBackground = pen_.background != cell.background;
    if (!needForeground && !needBackground) return;
    out += "\x1b[";
    if (needForeground) {
        out += foregroundParameter(static_cast<std::uint8_t>(cell.foreground), style_.colours);
        pen_.foreground = cell.foreground;
    }
    if (needBackground) {
        if (needForeground) out += ';';
        out += backgroundParameter(static_cast<std::uint8_t>(cell.background), style_.colours);
        pen_.background = cell.background;
    }
    out += 'm';
}

void FrameRenderer::moveTo(std::string& out, Place to, int rowIndex) {
    std::string move = cursorMotion(terminalCursor_, to);
    if (move.empty()) return;
    // On the same row, printing the cells in between again may be shorter than any move.
    if (terminalCursor_ && terminalCursor_->row == to.row && to.column > terminalCursor_->column &&
        to.column - terminalCursor_->column <= longestReprint) {
        std::string reprint;
        const Place o = origin();
        bool possible = terminalCursor_->column >= o.column;
        for (int column = terminalCursor_->column; column < to.column && possible; ++column) {
            const auto& cell = shown_[static_cast<std::size_t>(rowIndex * screenColumns + (column - o.column))];
            possible = cell && penDraws(*cell);
            if (possible)
                appendGlyph(reprint, isBlankGlyph(cell->glyph) ? std::uint8_t{32} : cell->glyph, style_.charset,
                            style_.singleByte.get());
        }
        if (possible && reprint.size() < move.size()) move = std::move(reprint);
    }
    out += move;
    terminalCursor_ = to;
}

std::string FrameRenderer::render(const ScreenImage& cells, Cursor cursor, bool blinkShown) {
    const std::optional<ShownRows> view = rowsToShow(cells, cursor, size_);
    if (!view) return noticeOnce();
    if (*view != view_) {
        // The view scrolled: the front buffer still says what each terminal row shows, and the
        // rows that look alike before and after are not drawn again.
        view_ = *view;
        lastFrame_.reset();
    }
    std::string out;
    if (repaintAll_) resetScreen(out);
    const ChangedCells changed = drawChangedCells(cells, blinkShown);
    // A change within one row (an echoed key, a blink) is drawn with the cursor showing, as a
    // terminal draws typing; larger updates hide it so it does not flicker across the screen.
    if (!changed.bytes.empty() && cursorVisible_ && changed.firstRow != changed.lastRow) {
        out += hideCursor;
        cursorVisible_ = false;
    }
    out += changed.bytes;
    placeCursor(out, cursor);
    return out;
}

std::string FrameRenderer::noticeOnce() {
    if (noticeShown_) return {};
    noticeShown_ = true;
    repaintAll_ = true;
    cursorVisible_ = false;
    pen_ = Pen{};
    terminalCursor_.reset();
    return renderNotice();
}

void FrameRenderer::resetScreen(std::string& out) {
    out += resetAndClear;  // also blanks the margin around a centred screen
    pen_ = Pen{};
    terminalCursor_.reset();  // erasing does not move it, but nothing says where it was
    shown_.fill(std::nullopt);
    lastFrame_.reset();
    repaintAll_ = false;
}

bool FrameRenderer::rowAsLastRendered(const ScreenImage& cells, int screenRow, bool blinkShown) const {
    if (!style_.skipUnchangedRows || !lastFrame_ || lastBlinkShown_ != blinkShown) return false;
    const auto rowStart = static_cast<std::ptrdiff_t>(cellOffset(1, screenRow));
    const auto rowEnd = rowStart + 2 * screenColumns;
    return std::equal(cells.begin() + rowStart, cells.begin() + rowEnd, lastFrame_->begin() + rowStart);
}

FrameRenderer::ChangedCells FrameRenderer::drawChangedCells(const ScreenImage& cells, bool blinkShown) {
    ChangedCells changed;
    const Place o = origin();
    for (int row = 0; row < view_.count; ++row) {
        const int screenRow = view_.first + row;
        // Most frames (an echoed key) change one row: the others need no look at their cells.
        if (rowAsLastRendered(cells, screenRow, blinkShown)) continue;
        for (int column = 0; column < screenColumns; ++column) {
            const std::size_t at = cellOffset(column + 1, screenRow);
            const TextAttribute attribute = cells[at + 1];
            const bool hidden = blinks(attribute) && !blinkShown;
            const ShownCell wanted{hidden ? std::uint8_t{32} : cells[at], foregroundOf(attribute),
                                   backgroundOf(attribute)};
            auto& shown = shown_[static_cast<std::size_t>(row * screenColumns + column)];
            if (shown && looksSame(*shown, wanted)) continue;

            const Place place{o.column + column, o.row + screenRow - 1};
            if (changed.firstRow < 0) changed.firstRow = row;
            changed.lastRow = row;
            moveTo(changed.bytes, place, row);
            setPen(changed.bytes, wanted);
            appendGlyph(changed.bytes, isBlankGlyph(wanted.glyph) ? std::uint8_t{32} : wanted.glyph, style_.charset,
                        style_.singleByte.get());
            shown = ShownCell{wanted.glyph, pen_.foreground, pen_.background};
            // In the last column the cursor waits for a wrap that may or may not come: place unknown.
            if (place.column < size_.columns) {
                terminalCursor_ = Place{place.column + 1, place.row};
            } else {
                terminalCursor_.reset();
            }
        }
    }
    lastFrame_ = cells;
    lastBlinkShown_ = blinkShown;
    return changed;
}

void FrameRenderer::placeCursor(std::string& out, Cursor cursor) {
    const Place o = origin();
    const Place cursorPlace{o.column + cursor.column - 1, o.row + cursor.row - 1};
    out += cursorMotion(terminalCursor_, cursorPlace);
    terminalCursor_ = cursorPlace;
    if (!cursorVisible_) {
        out += showCursor;
        cursorVisible_ = true;
    }
}

std::string FrameRenderer::renderNotice() const {
    std::string out = std::string("\x1b[0m") + hideCursor + "\x1b[2J";
    for (const NoticeLine& line : smallWindowNotice(size_.columns, size_.rows)) {
        out += cursorMotion(std::nullopt, Place{line.column, line.row});
        out += line.text;
    }
    return out;
}

}  // namespace zorkat::terminal
