#include "WebSession.h"

#include <algorithm>
#include <span>

#include "PageBridge.h"
#include "ScreenModes.h"

namespace zorkat::web {

namespace {

// The page's terminal is made for the program: exactly 80 x 25, UTF-8, and the VGA palette as
// 24-bit colour, so every PC colour shows exactly.
constexpr terminal::RenderStyle pageStyle{terminal::Charset::utf8, terminal::ColourDepth::trueColour};

}  // namespace

WebSession::WebSession()
    : core_(terminal::KeyDecoderOptions{.utf8 = true, .quitByte = 0x1C}, breakRequest()),  // Ctrl-\, as on a terminal
      renderer_(pageStyle, terminal::TerminalSize{screenColumns, screenRows}) {
    showOnPage(terminal::takeOverSequence);
    renderer_.forgetScreen();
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
    // What was written before the bell shows first.
    if (auto blinkShown = core_.takeUnsentPaint(Clock::now())) paint(*blinkShown);
    ringPageBell();
}

void WebSession::ringBell() { ringPageBell(); }

void WebSession::flush() {
    if (auto blinkShown = core_.takeUnsentPaint(Clock::now())) paint(*blinkShown);
}

void WebSession::paint(bool blinkShown) { showOnPage(renderer_.render(core_.frame(), core_.cursor(), blinkShown)); }

}  // namespace zorkat::web
