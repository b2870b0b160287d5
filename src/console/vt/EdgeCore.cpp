/*
 * Holds the timing decisions every edge shares, without I/O. receive(), receiveKey(), present()
 * and the resize and output calls change its state; next() then picks one step: a late character
 * set answer, a queued key, a hang-up, the idle end, a paint, the idle bell, a blink repaint, or
 * else a wait until the earliest time anything falls due. waitForKey() loops over next() and hands
 * paints, bells, waits and charset answers to the EdgePort until a key comes or the break request
 * is raised.
 */
#include "EdgeCore.h"

#include <algorithm>

#include "CharsetProbe.h"
#include "GlyphEncoding.h"
#include "TextAttribute.h"

namespace zorkat::terminal {

EdgeCore::EdgeCore(KeyDecoderOptions keyOptions, BreakRequest& breaks, Clock::time_point now)
    : keys_(keyOptions), breaks_(breaks), lastInputAt_(now), lastByteAt_(now), blink_(now) {}

void EdgeCore::receive(std::span<const std::uint8_t> bytes, Clock::time_point now) {
    // Checked before lastByteAt_ moves, since the silence that ends a paste is the gap before
    // these bytes; afterwards it would be zero.
    if (keys_.inPaste() && now - lastByteAt_ >= pasteSilence) keys_.endPaste();  // before these bytes
    lastByteAt_ = now;
    keys_.receive(bytes);
    noteActivity(now);
    // A quit key raises the break, so waitForKey() returns empty at its next turn.
    if (keys_.takeBreak()) breaks_.raise();
}

void EdgeCore::awaitCharsetAnswer(Clock::time_point until) {
    charsetAnswerUntil_ = until;
    keys_.holdUnsure(true);
}

void EdgeCore::receiveKey(Key key, Clock::time_point now) {
    wholeKeys_.push_back(key);
    noteActivity(now);
}

void EdgeCore::noteActivity(Clock::time_point now) {
    lastInputAt_ = now;
    idle_.restart(now);
}

void EdgeCore::discardQueuedKeys() {
    keys_.discardAll();
    wholeKeys_.clear();
}

void EdgeCore::setIdleTimeout(Clock::duration timeout, Clock::time_point now) {
    idle_ = IdleTimer(timeout, now);
    // A bell fallen due under the old timer would otherwise still ring.
    bellDue_ = false;
}

void EdgeCore::present(const ScreenImage& cells, Cursor cursor) {
    frame_ = cells;
    cursor_ = cursor;
    haveFrame_ = true;
    unsent_ = true;
    frameBlank_ = true;
    // Cells alternate glyph and attribute bytes, so only even offsets are checked; the scan stops
    // at the first glyph that is not blank.
    for (std::size_t at = 0; at < cells.size() && frameBlank_; at += 2) frameBlank_ = isBlankGlyph(cells[at]);
    findBlinkingCellsInView();
}

void EdgeCore::setWindow(TerminalSize window) {
    window_ = window;
    findBlinkingCellsInView();
}

void EdgeCore::findBlinkingCellsInView() {
    frameBlinks_ = false;
    const std::optional<ShownRows> view = rowsToShow(frame_, cursor_, window_);
    if (!view) return;
    // The offsets of column 1 in the first shown row and in the row past the view, so only the
    // rows on screen are scanned; frame_[at + 1] is the attribute.
    const std::size_t first = cellOffset(1, view->first), end = cellOffset(1, view->first + view->count);
    for (std::size_t at = first; at < end && !frameBlinks_; at += 2) {
        frameBlinks_ = !isBlankGlyph(frame_[at]) && blinks(frame_[at + 1]);
    }
}

// A repaint is due only if a frame was ever presented.
void EdgeCore::screenForgotten() { unsent_ = haveFrame_; }

void EdgeCore::screenResized(Clock::time_point now) {
    screenForgotten();
    // Each resize pushes the deadline on: resizes at 0 and 60 ms allow no paint before 160 ms.
    settledAt_ = now + resizeSettle;
}

std::optional<bool> EdgeCore::takeUnsentPaint(Clock::time_point now) {
    // While output waits, unsent_ stays true, so the frame still goes out later.
    if (!unsent_ || outputWaiting_) return std::nullopt;
    unsent_ = false;
    paintedBlinkShown_ = blink_.shownAt(now);
    return paintedBlinkShown_;
}

std::optional<bool> EdgeCore::takeLastPaint(Clock::time_point now) {
    if (frameBlank_) return std::nullopt;
    return takeUnsentPaint(now);
}

EdgeStep EdgeCore::next(Clock::time_point now) {
    using Action = EdgeStep::Action;
    // A late answer first. The keys that waited for it are read at the next step, once the edge
    // has followed it (set the keys' options).
    if (charsetAnswerUntil_) {
        std::optional<Charset> answer;
        if (const auto column = keys_.takeReportColumn()) answer = CharsetProbe::charsetOfColumn(*column);
        // The wait ends on an answer, at the deadline, or once nothing is held for it any more.
        if (answer || now >= *charsetAnswerUntil_ || !keys_.holdingUnsure()) {
            charsetAnswerUntil_.reset();
            if (answer) return EdgeStep::charsetOf(*answer);
        }
    }
    // Released once no answer is awaited.
    if (!charsetAnswerUntil_ && keys_.holdingUnsure()) keys_.holdUnsure(false);
    // Keys first: typed ahead, they are taken without showing the frames between them.
    if (keys_.hasUnfinishedSequence() && (hungUp_ || now - lastInputAt_ >= escapeDelay)) keys_.endBurst();
    if (keys_.inPaste() && (hungUp_ || now - lastByteAt_ >= pasteSilence)) keys_.endPaste();
    if (!wholeKeys_.empty()) {
        const Key key = wholeKeys_.front();
        wholeKeys_.pop_front();
        return EdgeStep::keyOf(key);
    }
    if (auto key = keys_.takeKey()) return EdgeStep::keyOf(*key);
    // A hang-up is reported only once every queued key has been handed out.
    if (hungUp_) return EdgeStep::of(Action::hangUp);

    switch (idle_.check(now)) {
        case IdleTimer::Due::end: return EdgeStep::of(Action::hangUp);
        case IdleTimer::Due::bell: bellDue_ = true; break;
        case IdleTimer::Due::nothing: break;
    }
    if (settledAt_ && now >= *settledAt_) settledAt_.reset();
    // While output waits or a resize settles, neither a paint nor the idle bell is returned.
    const bool mayPaint = !outputWaiting_ && !settledAt_;
    // The screen is brought up to date before any real wait, and before the bell.
    if (mayPaint) {
        if (auto blinkShown = takeUnsentPaint(now)) return EdgeStep::paintOf(*blinkShown);
        if (bellDue_) {
            bellDue_ = false;
            return EdgeStep::of(Action::bell);
        }
        // A blink repaint is returned only when the phase differs from the one painted last.
        if (blinkMatters() && blink_.shownAt(now) != paintedBlinkShown_) {
            paintedBlinkShown_ = blink_.shownAt(now);
            return EdgeStep::paintOf(paintedBlinkShown_);
        }
    }

    EdgeStep wait = EdgeStep::of(Action::wait);
    // Keeps the earliest candidate: an Esc due in 50 ms and a blink change in 229 ms wake at 50
    // ms. No candidate leaves the wait without limit.
    auto wakeBy = [&wait](Clock::time_point t) { wait.wakeAt = wait.wakeAt ? std::min(*wait.wakeAt, t) : t; };
    if (keys_.hasUnfinishedSequence()) wakeBy(lastInputAt_ + escapeDelay);
    if (keys_.inPaste()) wakeBy(lastByteAt_ + pasteSilence);
    if (settledAt_) wakeBy(*settledAt_);
    if (charsetAnswerUntil_) wakeBy(*charsetAnswerUntil_);
    // Waiting output wakes the edge itself once it has gone; meanwhile the blink is not chased.
    if (blinkMatters() && !outputWaiting_) wakeBy(now + blink_.untilNextChange(now));
    if (auto idleDeadline = idle_.nextDeadline()) wakeBy(*idleDeadline);
    return wait;
}

std::optional<Key> EdgeCore::waitForKey(EdgePort& port) {
    for (;;) {
        // Checked every turn, including after waitFor(), during which a break can be raised.
        if (breaks_.isRaised()) return std::nullopt;
        const EdgeStep step = next(Clock::now());
        switch (step.action) {
            case EdgeStep::Action::key: return step.key;
            case EdgeStep::Action::paint: port.paint(step.blinkShown); break;
            case EdgeStep::Action::bell: port.ringBell(); break;
            // A hang-up raises the break request, so the caller sees it as a break.
            case EdgeStep::Action::hangUp: breaks_.raise(); return std::nullopt;
            case EdgeStep::Action::wait: port.waitFor(step.wakeAt); break;
            case EdgeStep::Action::charset: port.charsetAnswered(step.charset); break;
        }
    }
}

}  // namespace zorkat::terminal
