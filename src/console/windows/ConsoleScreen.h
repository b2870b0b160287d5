#pragma once
// The screen on the Windows console: frames painted as cells into the program's own screen buffer
// with WriteConsoleOutputW, the cursor placed and shown where the PC's is, the bell. The thin
// Windows half of CellPainter, which decides what to write.
#include "CellPainter.h"
#include "Display.h"
#include "ScreenImage.h"

namespace zorkat::windows {

class ConsoleScreen {
public:
    // `buffer`: the program's own screen buffer (ConsoleGuard::screenBuffer()).
    explicit ConsoleScreen(void* buffer);

    // Each returns false when the console no longer takes output.
    [[nodiscard]] bool paint(const ScreenImage& cells, Cursor cursor, bool blinkShown);
    [[nodiscard]] bool ringBell();

    // The window changed size: the buffer is fitted to it again and the next paint writes it whole.
    void refit();
    // The window's size in cells, which the fit rule (ScreenFit.h) fits the screen to.
    [[nodiscard]] terminal::TerminalSize window() const { return painter_.window(); }

private:
    void* buffer_;
    CellPainter painter_;
    bool cursorShown_ = false;  // the buffer starts with its cursor hidden
};

}  // namespace zorkat::windows
