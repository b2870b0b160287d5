/*
 * Emulates a text console over a buffer of cells, each a character byte followed by an attribute
 * byte. Bytes are written at the cursor, with wrapping and scrolling. The buffer is handed to the
 * Display when a key is awaited or a bell sounds. A key with no character reads as 0, and its scan
 * code comes with the next readKey. Each write and key read ends with checkBreak, which may throw
 * BreakStop.
 */
#include "Console.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zorkat {

namespace {
constexpr std::uint8_t blank = 32;
constexpr std::uint8_t bellByte = 7, backspaceByte = 8, lineFeed = 10, carriageReturn = 13;
}  // namespace

Console::Console(KeySource& keys, Display& display, TextAttribute initialAttribute)
    : keys_(keys), display_(display), attribute_(static_cast<TextAttribute>(initialAttribute & ~blinkBit)) {
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
        cells_[i] = blank;
        cells_[i + 1] = attribute_;
    }
}

void Console::clearScreen() {
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
        cells_[i] = blank;
        cells_[i + 1] = attribute_;
    }
    cursor_ = Cursor{1, 1};
}

void Console::moveCursor(std::uint8_t column, std::uint8_t row) {
    if (column < 1 || column > screenColumns || row < 1 || row > screenRows) return;
    cursor_ = Cursor{column, row};
}

void Console::setTextColour(std::uint8_t colour) { attribute_ = withTextColour(attribute_, colour); }

void Console::setBackColour(std::uint8_t colour) { attribute_ = withBackColour(attribute_, colour); }

void Console::writeText(const ByteString& text) {
    putText(text);
    checkBreak();
}

void Console::writeText(std::uint8_t byte) {
    putByte(byte);
    checkBreak();
}

void Console::writeNumber(long value) {
    putText(ByteString(std::to_string(value)));
    checkBreak();
}

void Console::writeLine(const ByteString& text) {
    putText(text);
    putByte(carriageReturn);
    putByte(lineFeed);
    checkBreak();
}

void Console::showScreenImage(const ScreenImage& image) { cells_ = image; }

std::uint8_t Console::upperCase(std::uint8_t key) {
    return (key >= 'a' && key <= 'z') ? static_cast<std::uint8_t>(key - ('a' - 'A')) : key;
}

std::uint8_t Console::readKey() {
    std::uint8_t code = nextKeyCode();
    checkBreak();
    return code;
}

std::uint8_t Console::nextKeyCode() {
    // A pending scan code returns at once, without presenting or waiting, so an extended key's two
    // reads are consecutive.
    if (pendingScan_ != 0) {
        std::uint8_t scan = pendingScan_;
        pendingScan_ = 0;
        return scan;
    }
    // Presenting before blocking lets the user see all output written so far.
    present();
    for (;;) {
        const std::optional<Key> key = keys_.waitForKey();
        // A wait ended by Ctrl-Break reads as 3, but its break request stops the program first.
        if (!key) return 3;
        // Paste marks and refused pasted keys are skipped, and the wait goes on.
        if (!counts(*key)) continue;
        if (key->character != 0) return key->character;
        // A key without a character: its scan code comes with the next readKey.
        pendingScan_ = key->scan;
        return 0;
    }
}

// A typed key cannot come between a paste's marks, so a paste that reaches a point where pasted
// keys are refused is dropped to its end there.
bool Console::counts(const Key& key) {
    switch (key.mark) {
        case KeyMark::pasteStart: inPaste_ = true; return false;
        case KeyMark::pasteEnd: inPaste_ = false; return false;
        case KeyMark::none: break;
    }
    return !(inPaste_ && pastedKeysRefused_);
}

void Console::present() { display_.present(cells_, cursor_); }

void Console::putText(const ByteString& text) {
    for (std::uint8_t byte : text) putByte(byte);
}

void Console::putByte(std::uint8_t byte) {
    switch (byte) {
        case bellByte:
            present();  // the bell belongs after what was written before it
            display_.bell();
            return;
        case backspaceByte:
            // Backspace only moves the cursor left, stopping at column 1; the cell keeps its byte.
            if (cursor_.column > 1) --cursor_.column;
            return;
        case carriageReturn: cursor_.column = 1; return;
        case lineFeed: newRow(); return;
        default: break;
    }
    std::size_t at = cellOffset(cursor_.column, cursor_.row);
    cells_[at] = byte;
    cells_[at + 1] = attribute_;
    // Writing at the last column sends the cursor to column 1 of the next row, scrolling if it was
    // on the bottom row.
    if (++cursor_.column > screenColumns) {
        cursor_.column = 1;
        newRow();
    }
}

void Console::newRow() {
    if (cursor_.row < screenRows) {
        ++cursor_.row;
    } else {
        scrollUp();
    }
}

void Console::scrollUp() {
    constexpr std::size_t rowBytes = 2 * screenColumns;
    // Shifts the buffer up by one row of byte pairs, then blanks the bottom row in the current
    // attribute.
    std::copy(cells_.begin() + rowBytes, cells_.end(), cells_.begin());
    for (std::size_t i = cells_.size() - rowBytes; i < cells_.size(); i += 2) {
        cells_[i] = blank;
        cells_[i + 1] = attribute_;
    }
}

void Console::checkBreak() {
    // take clears the flag, so one request throws only once.
    if (!keys_.breakRequest().take()) return;
    keys_.discardQueuedKeys();
    // Dropping the pending scan code keeps half of an extended key from surfacing after the stop.
    pendingScan_ = 0;
    // putText is used rather than writeText because it does not check for a break, so the echo
    // cannot re-enter checkBreak.
    putText("^C\r\n");
    throw BreakStop();
}

}  // namespace zorkat
