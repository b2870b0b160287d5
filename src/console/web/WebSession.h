#pragma once
// The console's keyboard and screen in a web page: frames go to the page's screen as the cells that
// changed, and the bytes the page reports for typed keys come back through the same key decoder as
// on a real terminal. The waits are the edge core's; waiting suspends the program and leaves the
// page free. Blinking is done by the page, so nothing in the module runs while the program waits.
#include <chrono>
#include <optional>

#include "CellChanges.h"
#include "Display.h"
#include "EdgeCore.h"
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
    CellChanges changes_;
};

}  // namespace zorkat::web
