#pragma once
// The console's keyboard and screen on the Windows console (or on plain pipes and files). While it
// lives it owns the console: virtual-terminal output in UTF-8 on the alternate screen, key records
// with Ctrl-C as a key, the control handler. finish() (or the destructor) gives everything back.
// Output goes through the same frame renderer as on a POSIX terminal; keys from the console come
// as key records, keys from a pipe as bytes through the same key decoder.
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "BlinkClock.h"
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
    [[nodiscard]] terminal::TerminalSize querySize() const;
    [[nodiscard]] unsigned long waitTimeoutAt(Clock::time_point now) const;

    void* input_;
    void* output_;
    ConsoleGuard guard_;
    terminal::FrameRenderer renderer_;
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
