/*
 * Wraps a libvterm emulator. The constructor sends the emulator's replies into answers_ and its
 * property and bell callbacks into observed_. feed holds back an unfinished UTF-8 tail in pending_
 * until the next call. The readers turn 1-based places into libvterm's 0-based ones and its
 * colours into SeenColour values.
 */
#include "VirtualTerminal.h"

#include <vterm.h>

#include <utility>

#include "Utf8.h"

namespace zorkat::testing {

namespace {
// How many bytes at the end of `bytes` begin a UTF-8 sequence that is not complete yet.
std::size_t incompleteUtf8Tail(std::string_view bytes) {
    // A sequence is at most four bytes long, so its lead byte is among the last four.
    for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: the lead is further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        // Example: for "a\xE2\x96" the loop skips 0x96 and finds the lead 0xE2 at back 2, which
        // needs 3 bytes, so it returns 2. A complete "\xC2\xB0" gives length 2, which is not more
        // than back 2, so it returns 0.
        return length > back ? back : 0;
    }
    // Reached when the input is empty or its last four bytes are all continuation bytes; nothing
    // is held back then.
    return 0;
}

SeenColour seen(const VTermColor& c, bool foreground) {
    SeenColour colour;
    // A default colour is tested against the foreground or the background default, as asked, and
    // leaves kind at terminalDefault.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return colour;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        colour.kind = SeenColour::Kind::indexed;
        colour.index = c.indexed.idx;
    } else {
        colour.kind = SeenColour::Kind::rgb;
        colour.rgb = {c.rgb.red, c.rgb.green, c.rgb.blue};
    }
    return colour;
}

int termPropCallback(VTermProp prop, VTermValue* value, void* user) {
    auto* observed = static_cast<VirtualTerminal::Observed*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) observed->cursorVisible = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) observed->alternateScreen = value->boolean != 0;
    return 1;
}

int bellCallback(void* user) {
    ++static_cast<VirtualTerminal::Observed*>(user)->bells;
    return 1;
}

void answerCallback(const char* bytes, std::size_t length, void* user) {
    static_cast<std::string*>(user)->append(bytes, length);
}

// Only the property and bell slots are filled. Damage, cursor moves, resize and scrollback are not
// followed, because cells are read on demand.
const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, termPropCallback, bellCallback, nullptr, nullptr, nullptr,
};
}  // namespace

std::string describe(const SeenColour& colour) {
    switch (colour.kind) {
        case SeenColour::Kind::terminalDefault: return "default";
        case SeenColour::Kind::indexed: return "index " + std::to_string(colour.index);
        case SeenColour::Kind::rgb: break;
    }
    return "rgb(" + std::to_string(colour.rgb.red) + "," + std::to_string(colour.rgb.green) + "," +
           std::to_string(colour.rgb.blue) + ")";
}

std::string toUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) appendUtf8(out, c);
    return out;
}

// vterm_new takes rows before columns. screen_ is obtained from vt_, which is declared first and
// so is initialised first.
VirtualTerminal::VirtualTerminal(int columns, int rows, Decoding decoding)
    : vt_(vterm_new(rows, columns)),
      screen_(vterm_obtain_screen(vt_)),
      columns_(columns),
      rows_(rows),
      decoding_(decoding) {
    vterm_set_utf8(vt_, decoding == Decoding::utf8 ? 1 : 0);
    vterm_output_set_callback(vt_, answerCallback, &answers_);
    vterm_screen_set_callbacks(screen_, &screenCallbacks, &observed_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

VirtualTerminal::~VirtualTerminal() { vterm_free(vt_); }

void VirtualTerminal::feed(std::string_view bytes) {
    // libvterm shows a character whose bytes come in two writes as U+FFFD, and a read from a pty
    // may end anywhere: an unfinished character waits for the rest.
    pending_.append(bytes);
    // With single-byte decoding every byte is complete, so the whole pending buffer is written.
    const std::size_t complete = pending_.size() - (decoding_ == Decoding::utf8 ? incompleteUtf8Tail(pending_) : 0);
    vterm_input_write(vt_, pending_.data(), complete);
    vterm_screen_flush_damage(screen_);
    // Only the written prefix is dropped, which leaves the unfinished tail for the next feed.
    pending_.erase(0, complete);
}

std::string VirtualTerminal::takeAnswers() { return std::exchange(answers_, {}); }

void VirtualTerminal::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
}

SeenCell VirtualTerminal::cellAt(int column, int row) const {
    VTermScreenCell cell{};
    // Shifts the 1-based arguments to 0-based; VTermPos puts the row before the column.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    // Only the first code point of a cell is kept, and an empty cell (0) reads as a space.
    const char32_t glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    return {glyph, seen(cell.fg, true), seen(cell.bg, false), cell.attrs.blink != 0};
}

std::u32string VirtualTerminal::rowText(int row) const {
    std::u32string text;
    for (int column = 1; column <= columns_; ++column) text.push_back(cellAt(column, row).glyph);
    while (!text.empty() && text.back() == U' ') text.pop_back();
    return text;
}

terminal::Place VirtualTerminal::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    // Back to 1-based with the column first: libvterm's row 0, col 0 becomes {1, 1}.
    return {pos.col + 1, pos.row + 1};
}

}  // namespace zorkat::testing
