#include "WebSession.h"

#include <algorithm>
#include <span>

#include "PageBridge.h"

namespace zorkat::web {

WebSession::WebSession()
    : EdgeConsole(terminal::KeyDecoderOptions{.utf8 = true}) {  // the default quit byte, which keys.js sends
    core().setEdgeBlinks(true);                                 // the page's own timer blinks the blinking cells
}

void WebSession::waitFor(std::optional<Clock::time_point> wakeAt) {
    int timeoutMs = -1;
    if (wakeAt) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - Clock::now()).count();
        timeoutMs = static_cast<int>(std::clamp<decltype(wait)>(wait, 0, 1000));
    }
    waitForPage(timeoutMs);
    receiveTyping();
}

void WebSession::receiveTyping() {
    while (auto typing = takeTyping()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(typing->data());
        core().receive(std::span(bytes, typing->size()), Clock::now());
        // One input event carries whole keys, so a lone Esc at its end is the Esc key: no delay
        // is needed to tell it from the start of a sequence.
        core().endBurst();
    }
}

void WebSession::dropQueuedInput() {
    while (takeTyping()) {
    }
}

void WebSession::ringBell() { ringPageBell(); }

// The phase does not matter: the page shows blinking cells in its own phase.
void WebSession::paint(bool /*blinkShown*/) {
    const auto changes = changes_.handOver(core().frame());
    showCellsOnPage(changes, core().cursor().column, core().cursor().row);
}

}  // namespace zorkat::web
