#include "WebSession.h"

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
    : renderer_(pageStyle, terminal::TerminalSize{screenColumns, screenRows}),
      keys_(terminal::KeyDecoderOptions{.utf8 = true, .quitByte = 0x1C}) {  // Ctrl-\, as on a terminal
    showOnPage(terminal::takeOverSequence);
    renderer_.forgetScreen();
}

std::optional<Key> WebSession::waitForKey() {
    for (;;) {
        receiveTyping();
        if (breakRequested()) return std::nullopt;
        if (auto key = keys_.takeKey()) return key;
        // Keys typed ahead are taken without showing the frames between them; the screen is
        // brought up to date before any real wait.
        if (renderer_.hasUnsentFrame()) repaint();
        const bool blinking = renderer_.hasBlinkingGlyph();
        waitForPage(blinking ? static_cast<int>(blink_.untilNextChange(Clock::now()).count()) : -1);
        // A new blink phase is shown at once, by the page's timer ending the wait.
        if (blinking && blink_.shownAt(Clock::now()) != renderer_.renderedBlinkShown()) repaint();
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
    renderer_.setFrame(cells, cursor);  // sent before the next wait for a key
}

void WebSession::bell() {
    if (renderer_.hasUnsentFrame()) repaint();  // what was written before the bell shows first
    ringPageBell();
}

void WebSession::flush() {
    if (renderer_.hasUnsentFrame()) repaint();
}

void WebSession::repaint() { showOnPage(renderer_.render(blink_.shownAt(Clock::now()))); }

}  // namespace zorkat::web
