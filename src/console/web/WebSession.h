#pragma once
// The console's keyboard and screen in a web page: frames go out as ECMA-48 bytes to the page's
// terminal emulator, and the bytes it reports for typed keys come back through the same key
// decoder as on a real terminal. Waiting for a key suspends the program and leaves the page free.
#include <chrono>
#include <optional>

#include "BlinkClock.h"
#include "Display.h"
#include "FrameRenderer.h"
#include "KeySource.h"
#include "TypedKeys.h"

namespace zorkat::web {

class WebSession final : public KeySource, public Display {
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
    void receiveTyping();
    void repaint();

    terminal::FrameRenderer renderer_;
    terminal::TypedKeys keys_;
    terminal::BlinkClock blink_;
};

}  // namespace zorkat::web
