#pragma once
// The console's keyboard and screen on the Windows console (or on plain pipes and files). While it
// lives it owns the console: virtual-terminal output in UTF-8 on the alternate screen, key records
// with Ctrl-C as a key, the control handler. finish() (or the destructor) gives everything back.
// The waits, the blink and the idle timer are the edge core's, as on a POSIX terminal; output goes
// through the same frame renderer; keys from the console come as key records, keys from a pipe as
// bytes through the same key decoder.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "ConsoleGuard.h"
#include "Display.h"
#include "EdgeCore.h"
#include "FrameRenderer.h"
#include "KeySource.h"
#include "PipeReader.h"

namespace zorkat::windows {

class WindowsConsole final : public KeySource, public Display, private terminal::EdgePort {
public:
    using Clock = std::chrono::steady_clock;

    // On the process's standard input and output.
    WindowsConsole();
    ~WindowsConsole() override;
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    // Ends the wait for a key as a hang-up would after `timeout` without input; the bell rings
    // IdleTimer::warning before.
    void setIdleTimeout(std::chrono::seconds timeout);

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
    // The edge's half of the key wait (EdgePort).
    void paint(bool blinkShown) override;
    void ringBell() override;
    void waitFor(std::optional<Clock::time_point> wakeAt) override;

    void readConsoleRecords();
    void readPipe();
    void resize();
    void write(std::string_view bytes);
    [[nodiscard]] terminal::TerminalSize querySize() const;

    void* input_;
    void* output_;
    ConsoleGuard guard_;
    terminal::EdgeCore core_;  // keys from console key records and from the bytes of a pipe alike
    terminal::FrameRenderer renderer_;
    std::optional<PipeReader> pipe_;

    bool open_ = true;
    bool inputEnded_ = false;
    bool outputBroken_ = false;
};

}  // namespace zorkat::windows
