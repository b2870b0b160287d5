#pragma once
// The text console: an 80 x 25 screen of cells, a cursor, the current attribute, the keyboard with
// its pending scan code, and edited line and number input. It is a pure model: keys (and the break
// request) come from a KeySource and every frame goes to a Display.
#include <cstdint>

#include "ByteString.h"
#include "Display.h"
#include "KeySource.h"
#include "LineBuffer.h"
#include "ProgramStop.h"
#include "ScreenImage.h"
#include "TextAttribute.h"

namespace zorkat {

// The outcome of readNumber: error 0 and the value, or the error number (106) to report.
struct NumberEntry {
    std::uint8_t error = 0;
    std::int16_t value = 0;
};

class Console {
public:
    // Opening: the screen starts blank in `initialAttribute` (its blink bit cleared), which becomes
    // TextAttribute; the cursor is at column 1, row 1.
    Console(KeySource& keys, Display& display, TextAttribute initialAttribute = 0x07);

    // --- screen ---
    void clearScreen();
    void moveCursor(std::uint8_t column, std::uint8_t row);
    void setTextColour(std::uint8_t colour);
    void setBackColour(std::uint8_t colour);
    void writeText(const ByteString& text);
    void writeText(std::uint8_t byte);
    void writeNumber(long value);
    void writeLine(const ByteString& text = {});
    void showScreenImage(const ScreenImage& image);
    [[nodiscard]] static std::uint8_t upperCase(std::uint8_t key);

    // --- keyboard ---
    std::uint8_t readKey();

    // --- line and number input ---
    ByteString readLine();
    NumberEntry readNumber();

    // --- pasted text ---
    // Pasted keys (between a terminal's paste marks) are read like typed ones. While refused, a
    // pasted key is not read: it and the rest of its paste are dropped, so that only a key the
    // candidate types answers. Without paste marks every key counts as typed.
    void refusePastedKeys(bool refused) { pastedKeysRefused_ = refused; }

    // --- state, for the display and for tests ---
    [[nodiscard]] const ScreenImage& cells() const { return cells_; }
    [[nodiscard]] Cursor cursor() const { return cursor_; }
    [[nodiscard]] TextAttribute textAttribute() const { return attribute_; }
    [[nodiscard]] std::uint8_t characterAt(int column, int row) const { return cells_[cellOffset(column, row)]; }
    [[nodiscard]] TextAttribute attributeAt(int column, int row) const { return cells_[cellOffset(column, row) + 1]; }
    [[nodiscard]] const LineBuffer& lineBuffer() const { return line_; }

    // Hands the current frame to the display; done before every key wait and at the end of the run.
    void present();

private:
    void putByte(std::uint8_t byte);  // one byte by the rules of writing, without the break check
    void putText(const ByteString& text);
    void newRow();  // the cursor one row down, scrolling on row 25
    void scrollUp();
    void checkBreak();            // acts on a raised break request: "^C", CR LF, then stops
    std::uint8_t nextKeyCode();   // one key from the queue, scan code handling, no break check
    bool counts(const Key& key);  // follows the paste marks: false for a mark and a refused pasted key

    // Line editor steps.
    void eraseLastCharacter();
    bool bringBackCharacter();
    void appendTyped(std::uint8_t byte);

    KeySource& keys_;
    Display& display_;
    ScreenImage cells_{};
    Cursor cursor_{};
    TextAttribute attribute_;
    std::uint8_t pendingScan_ = 0;
    LineBuffer line_;
    bool inPaste_ = false;  // between a paste's marks
    bool pastedKeysRefused_ = false;
};

// Only keys the candidate types are read while one of these lives (see refusePastedKeys).
class PastedKeysRefused {
public:
    explicit PastedKeysRefused(Console& console) : console_(console) { console_.refusePastedKeys(true); }
    ~PastedKeysRefused() { console_.refusePastedKeys(false); }
    PastedKeysRefused(const PastedKeysRefused&) = delete;
    PastedKeysRefused& operator=(const PastedKeysRefused&) = delete;

private:
    Console& console_;
};

}  // namespace zorkat
