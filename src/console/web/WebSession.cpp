#include "WebSession.h"

#include <span>

#include "PageBridge.h"
#include "TerminalModes.h"
#include "TextAttribute.h"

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

Key WebSession::waitForKey() {
    for (;;) {
        receiveTyping();
        if (break_->isRaised()) return Key{0, 0};
        if (auto key = keys_.takeKey()) return *key;
        // Keys typed ahead are taken without showing the frames between them; the screen is
        // brought up to date before any real wait.
        if (framePending_) repaint();
        waitForPage(anyBlinkingGlyph_ ? msUntilNextBlinkPhase(Clock::now()) : -1);
        if (anyBlinkingGlyph_ && blinkShownAt(Clock::now()) != renderedBlinkShown_) repaint();
    }
}

void WebSession::receiveTyping() {
    while (auto typing = takeTyping()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(typing->data());
        keys_.receive(std::span(bytes, typing->size()));
        // One input event carries whole keys, so a lone Esc at its end is the Esc key: no delay
        // is needed to tell it from the start of a sequence.
        keys_.endBurst();
        if (keys_.takeBreak()) break_->raise();
    }
}

void WebSession::discardQueuedKeys() {
    while (takeTyping()) {
    }
    keys_.discardAll();
}

void WebSession::present(const ScreenImage& cells, Cursor cursor) {
    lastCells_ = cells;
    lastCursor_ = cursor;
    haveFrame_ = true;
    anyBlinkingGlyph_ = false;
    for (std::size_t at = 0; at < cells.size(); at += 2) {
        if (blinks(cells[at + 1]) && !terminal::isBlankGlyph(cells[at])) anyBlinkingGlyph_ = true;
    }
    framePending_ = true;
}

void WebSession::bell() {
    if (framePending_) repaint();  // what was written before the bell shows first
    ringPageBell();
}

void WebSession::flush() {
    if (framePending_) repaint();
}

void WebSession::repaint() {
    if (!haveFrame_) return;
    renderedBlinkShown_ = blinkShownAt(Clock::now());
    framePending_ = false;
    showOnPage(renderer_.render(lastCells_, lastCursor_, renderedBlinkShown_));
}

bool WebSession::blinkShownAt(Clock::time_point when) const {
    return ((when - blinkEpoch_) / blinkHalfPeriod) % 2 == 0;
}

int WebSession::msUntilNextBlinkPhase(Clock::time_point now) const {
    const auto next = blinkEpoch_ + ((now - blinkEpoch_) / blinkHalfPeriod + 1) * blinkHalfPeriod;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

}  // namespace zorkat::web
