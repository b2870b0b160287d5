#pragma once
// The console's keyboard and screen in a web page: frames go out as ECMA-48 bytes to the page's
// terminal emulator, and the bytes it reports for typed keys come back through the same key
// decoder as on a real terminal. The waits and the blink are the edge core's; waiting suspends the
// program and leaves the page free.
#include <chrono>
#include <optional>

#include "Display.h"
#include "EdgeCore.h"
#include "FrameRenderer.h"
#include "KeySource.h"

namespace zorkat::web {

class WebSession final : public KeySource, public Display, private terminal::EdgePort {
public:
    using Clock = std::chrono::steady_clock;

    WebSession();

    // Sends the last frame presented, if it has not gone out yet.
    void flush();

    std::optional<Key> waitForKey() override;
    void discardQueuedKeys() override;
    void present(const ScreenImage& cells, Cursor cursor) override;
    void bell() override;

private:
    // The edge's half of the key wait (EdgePort).
    void paint(bool blinkShown) override;
    void ringBell() override;
    void waitFor(std::optional<Clock::time_point> wakeAt) override;

    void receiveTyping();

    terminal::EdgeCore core_;
    terminal::FrameRenderer renderer_;
};

}  // namespace zorkat::web
