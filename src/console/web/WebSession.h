#pragma once
// The console's keyboard and screen in a web page: frames go out as ECMA-48 bytes to the page's
// terminal emulator, and the bytes it reports for typed keys come back through the same key
// decoder as on a real terminal. Waiting for a key suspends the program and leaves the page free.
#include <chrono>
#include <optional>

#include "Display.h"
#include "FrameRenderer.h"
#include "KeySource.h"
#include "TypedKeys.h"

namespace zorkat::web {

class WebSession final : public KeySource, public Display {
public:
    using Clock = std::chrono::steady_clock;
    // The same blink rhythm as TerminalSession's: 16 frames of the PC's 70 Hz shown, 16 hidden.
    static constexpr std::chrono::milliseconds blinkHalfPeriod{229};

    WebSession();

    // Sends the last frame presented, if it has not gone out yet.
    void flush();

    std::optional<Key> waitForKey() override;
    void discardQueuedKeys() override;
    void present(const ScreenImage& cells, Cursor cursor) override;
    void bell() override;

private:
    void receiveTyping();
    void repaint();
    [[nodiscard]] bool blinkShownAt(Clock::time_point when) const;
    [[nodiscard]] int msUntilNextBlinkPhase(Clock::time_point now) const;

    terminal::FrameRenderer renderer_;
    terminal::TypedKeys keys_;
    Clock::time_point blinkEpoch_ = Clock::now();
};

}  // namespace zorkat::web
