#pragma once
// The console's keyboard and screen in a web page: frames go to the page's screen as the cells that
// changed, and the bytes the page reports for typed keys come back through the same key decoder as
// on a real terminal. The waits are the edge core's; waiting suspends the program and leaves the
// page free. Blinking is done by the page, so nothing in the module runs while the program waits.
// The page keeps the last frame on show: the program ends with flush(), and there is no screen to
// give back.
#include <chrono>
#include <optional>
#include <string_view>

#include "CellChanges.h"
#include "EdgeConsole.h"

namespace zorkat::web {

class WebSession final : public terminal::EdgeConsole {
public:
    WebSession();

private:
    // The edge's half (EdgePort, EdgeConsole).
    void paint(bool blinkShown) override;
    void ringBell() override;
    void waitFor(std::optional<Clock::time_point> wakeAt) override;
    [[nodiscard]] bool screenHeld() const override { return false; }
    void giveScreenBack() override {}
    void endingWith(int /*exitStatus*/) override {}
    void writeLastWords(std::string_view /*lastWords*/) override {}
    void takeArrivedInput() override { receiveTyping(); }
    void dropQueuedInput() override;

    void receiveTyping();

    CellChanges changes_;
};

}  // namespace zorkat::web
