#include "WebSession.h"

#include <algorithm>
#include <span>

#include "PageBridge.h"

namespace zorkat::web {

WebSession::WebSession()
    : core_(terminal::KeyDecoderOptions{.utf8 = true}, breakRequest()) {  // the default quit byte, which keys.js sends
    core_.setEdgeBlinks(true);  // the page's own timer blinks the blinking cells
}

std::optional<Key> WebSession::waitForKey() {
    receiveTyping();
    return core_.waitForKey(*this);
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
        core_.receive(std::span(bytes, typing->size()), Clock::now());
        // One input event carries whole keys, so a lone Esc at its end is the Esc key: no delay
        // is needed to tell it from the start of a sequence.
        core_.endBurst();
    }
}

void WebSession::discardQueuedKeys() {
    while (takeTyping()) {
    }
    core_.discardQueuedKeys();
}

void WebSession::present(const ScreenImage& cells, Cursor cursor) {
    core_.present(cells, cursor);  // sent before the next wait for a key
}

void WebSession::bell() {
    flush();  // what was written before the bell shows first
    ringPageBell();
}

void WebSession::ringBell() { ringPageBell(); }

void WebSession::flush() {
    if (auto blinkShown = core_.takeUnsentPaint(Clock::now())) paint(*blinkShown);
}

// The phase does not matter: the page shows blinking cells in its own phase.
void WebSession::paint(bool /*blinkShown*/) {
    const auto changes = changes_.handOver(core_.frame());
    showCellsOnPage(changes, core_.cursor().column, core_.cursor().row);
}

}  // namespace zorkat::web
