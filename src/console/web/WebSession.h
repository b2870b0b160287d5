#pragma once
// The console's keyboard and screen in a web page: frames go to the page's screen as the cells that
// changed, and the bytes the page reports for typed keys come back through the same key decoder as
// on a real terminal. Waiting for a key suspends the program and leaves the page free; blinking is
// done by the page, so nothing in the module runs while the program waits.
#include <optional>

#include "CellChanges.h"
#include "Display.h"
#include "KeySource.h"
#include "TypedKeys.h"

namespace zorkat::web {

class WebSession final : public KeySource, public Display {
public:
    WebSession();

    // Sends the last frame presented, if it has not gone out yet.
    void flush();

    std::optional<Key> waitForKey() override;
    void discardQueuedKeys() override;
    void present(const ScreenImage& cells, Cursor cursor) override;
    void bell() override;

private:
    void receiveTyping();

    CellChanges changes_;
    terminal::TypedKeys keys_;
    std::optional<ScreenImage> unsentFrame_;
    Cursor cursor_;
};

}  // namespace zorkat::web
