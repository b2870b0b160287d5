#include "WebSession.h"

#include <span>

#include "PageBridge.h"

namespace zorkat::web {

WebSession::WebSession()
    : keys_(terminal::KeyDecoderOptions{.utf8 = true, .quitByte = 0x1C}) {}  // Ctrl-\, as on a terminal

std::optional<Key> WebSession::waitForKey() {
    for (;;) {
        receiveTyping();
        if (breakRequested()) return std::nullopt;
        if (auto key = keys_.takeKey()) return key;
        // Keys typed ahead are taken without showing the frames between them; the screen is
        // brought up to date before any real wait.
        flush();
        waitForPage(-1);
    }
}

void WebSession::receiveTyping() {
    while (auto typing = takeTyping()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(typing->data());
        keys_.receive(std::span(bytes, typing->size()));
        // One input event carries whole keys, so a lone Esc at its end is the Esc key: no delay
        // is needed to tell it from the start of a sequence.
        keys_.endBurst();
        if (keys_.takeBreak()) breakRequest().raise();
    }
}

void WebSession::discardQueuedKeys() {
    while (takeTyping()) {
    }
    keys_.discardAll();
}

void WebSession::present(const ScreenImage& cells, Cursor cursor) {
    unsentFrame_ = cells;  // sent before the next wait for a key
    cursor_ = cursor;
}

void WebSession::bell() {
    flush();  // what was written before the bell shows first
    ringPageBell();
}

void WebSession::flush() {
    if (!unsentFrame_) return;
    const auto changes = changes_.handOver(*unsentFrame_);
    showCellsOnPage(changes, cursor_.column, cursor_.row);
    unsentFrame_.reset();
}

}  // namespace zorkat::web
