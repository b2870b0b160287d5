#pragma once
// The console's keyboard and screen on the Windows console (or on plain pipes and files). While it
// lives it owns the console: a screen buffer of its own, key records with Ctrl-C as a key, the
// control handler. finish() (or the destructor) gives everything back. On a console the frames are
// painted as cells into that buffer; to a pipe or a file they go as the same escape sequences as
// from a POSIX terminal session, for whatever reads them. Keys from the console come as key
// records, keys from a pipe as bytes through the same key decoder.
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "BlinkClock.h"
#include "CellPainter.h"
#include "ConsoleGuard.h"
#include "Display.h"
#include "FrameRenderer.h"
#include "KeySource.h"
#include "PipeReader.h"
#include "TypedKeys.h"

namespace zorkat::windows {

class WindowsConsole final : public KeySource, public Display {
public:
    using Clock = std::chrono::steady_clock;
    // As on a POSIX terminal: a lone Esc from a pipe is the Esc key after this long.
    static constexpr std::chrono::milliseconds escapeDelay{50};

    // On the process's standard input and output.
    WindowsConsole();
    ~WindowsConsole() override;
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    // The program ends: gives the console back; later frames are no longer shown. Safe to call more
    // than once.
    void finish(int exitStatus);
    // `text` (lines ending CR LF) as it must be written once the console is given back: as it is.
    [[nodiscard]] std::string forNormalScreen(std::string text) const { return text; }

    // Ctrl-Break, the close event and the end of input raise the break request, which ends the wait.
    std::optional<Key> waitForKey() override;
    void discardQueuedKeys() override;
    void present(const ScreenImage& cells, Cursor cursor) override;
    void bell() override;

private:
    std::optional<Key> takeQueuedKey();
    void waitForEvent();
    void readConsoleRecords();
    void readPipe();
    void resize();
    void repaint();
    void write(std::string_view bytes);
    void writeCells(const CellPaint& paint);
    [[nodiscard]] terminal::TerminalSize querySize() const;
    [[nodiscard]] unsigned long waitTimeoutAt(Clock::time_point now) const;

    void* input_;
    void* output_;
    ConsoleGuard guard_;
    terminal::FrameRenderer renderer_;
    std::optional<CellPainter> cells_;  // while the output is a console
    ScreenImage frame_{};
    Cursor cursor_{};
    bool cursorShown_ = false;
    std::deque<Key> recordKeys_;    // from console key records
    terminal::TypedKeys pipeKeys_;  // from the bytes of a pipe or file
    std::optional<PipeReader> pipe_;

    bool open_ = true;
    bool inputEnded_ = false;
    bool outputBroken_ = false;
    Clock::time_point lastInputAt_{};
    terminal::BlinkClock blink_;
};

}  // namespace zorkat::windows
