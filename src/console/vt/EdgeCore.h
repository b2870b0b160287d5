#pragma once
// What every console edge (the POSIX terminal, the Windows console, the web page) decides alike,
// with no I/O, in the manner of libvterm: typed bytes or keys and the time go in; the next thing
// to do and the time to wake come out. It owns the keyboard queue, the frame the console presented
// last, the blink clock and the idle timer.
//
// The seam to the screen: the core never produces output. A `paint` step names the blink phase
// to paint in; the edge turns frame() and cursor() into output with its painter (the escape
// sequences of FrameRenderer on a terminal or in the page, or cells written straight into a
// console buffer), so the timing rules hold whatever draws. An edge supplies its wait primitive
// and its write (EdgePort); waitForKey() is the one loop that drives them.
#include <chrono>
#include <deque>
#include <optional>
#include <span>

#include "BlinkClock.h"
#include "BreakRequest.h"
#include "Display.h"
#include "GlyphEncoding.h"
#include "IdleTimer.h"
#include "Key.h"
#include "ScreenFit.h"
#include "ScreenImage.h"
#include "TypedKeys.h"

namespace zorkat::terminal {

struct EdgeStep {
    enum class Action {
        key,      // hand `key` to the console
        paint,    // show frame() and cursor(), blinking glyphs shown when `blinkShown`
        bell,     // ring the bell (the idle warning)
        hangUp,   // the input is gone or the caller is: end as a break would
        wait,     // wait for input, a signal or output room until `wakeAt` (none: no limit)
        charset,  // the terminal's late answer says it decodes `charset`
    };
    Action action = Action::wait;
    Key key{};
    bool blinkShown = true;
    std::optional<std::chrono::steady_clock::time_point> wakeAt{};
    Charset charset = Charset::utf8;

    static EdgeStep of(Action action) { return EdgeStep{action, {}, true, {}, {}}; }
    static EdgeStep keyOf(Key key) { return EdgeStep{Action::key, key, true, {}, {}}; }
    static EdgeStep paintOf(bool blinkShown) { return EdgeStep{Action::paint, {}, blinkShown, {}, {}}; }
    static EdgeStep charsetOf(Charset charset) { return EdgeStep{Action::charset, {}, true, {}, charset}; }
};

// The edge's own half: how it paints, rings and waits.
class EdgePort {
public:
    using Clock = std::chrono::steady_clock;
    virtual void paint(bool blinkShown) = 0;
    virtual void ringBell() = 0;
    // Waits until input, a signal, room for output that waits, or `wakeAt`, whichever comes first,
    // and tells the core what came.
    virtual void waitFor(std::optional<Clock::time_point> wakeAt) = 0;
    // The terminal answered the character set probe late: output and the keys' options follow
    // `charset` from now on. Only an edge that asked (awaitCharsetAnswer) hears it.
    virtual void charsetAnswered(Charset charset) { static_cast<void>(charset); }

protected:
    EdgePort() = default;
    ~EdgePort() = default;
    EdgePort(const EdgePort&) = default;
    EdgePort& operator=(const EdgePort&) = default;
};

class EdgeCore {
public:
    using Clock = std::chrono::steady_clock;
    // A lone Esc is the Esc key once this long has passed without the rest of a sequence.
    static constexpr std::chrono::milliseconds escapeDelay{50};
    // A paste ends at its end mark, or once no byte has come for this long: a terminal (or a
    // script) that sends the start mark without the end mark cannot make every later key pasted.
    static constexpr std::chrono::milliseconds pasteSilence{500};
    // After a resize the screen is painted again once the size has held still this long, so a
    // window being dragged costs one repaint, not one for each step.
    static constexpr std::chrono::milliseconds resizeSettle{100};
    // Output that a terminal or a pipe has taken no byte of for this long is given up at the end:
    // the give-back and the last words are dropped rather than holding the program. A slow reader
    // that keeps reading is waited for.
    static constexpr std::chrono::milliseconds outputPatience{2000};

    // The quit key raises `breaks`.
    EdgeCore(KeyDecoderOptions keyOptions, BreakRequest& breaks, Clock::time_point now = Clock::now());

    // --- keys in ---
    // Bytes typed on a terminal (or read from a pipe), as they arrive.
    void receive(std::span<const std::uint8_t> bytes, Clock::time_point now);
    // How bytes received from now on are read.
    void setKeyOptions(KeyDecoderOptions options) { keys_.setOptions(options); }
    // The terminal was asked which character set it decodes and has not answered yet: until
    // `until`, keys whose reading depends on the answer wait for it (TypedKeys::holdUnsure), and
    // an answer that comes is a `charset` step, after which they are read with the options the
    // edge sets meanwhile. Without an answer by then, they are read as set now.
    void awaitCharsetAnswer(Clock::time_point until);
    // A key that comes whole (a console key record), or other input that counts as activity.
    void receiveKey(Key key, Clock::time_point now);
    // Input came that is not a key (a click, a resize) but shows someone is there.
    void noteActivity(Clock::time_point now);
    // No byte will follow the ones received: an unfinished sequence is settled at once. For an
    // edge whose input arrives in whole keys (one page event).
    void endBurst() { keys_.endBurst(); }
    // The input ended, the output is gone or the line hung up: the keys received are still used,
    // then the wait ends as on a hang-up.
    void hangUp() { hungUp_ = true; }
    [[nodiscard]] bool hungUp() const { return hungUp_; }
    void discardQueuedKeys();
    // Ends the wait as a hang-up would after `timeout` without input; the bell rings before.
    void setIdleTimeout(Clock::duration timeout, Clock::time_point now);

    // --- frames in ---
    void present(const ScreenImage& cells, Cursor cursor);
    // The screen shows nothing known any more (taken again): the frame is painted again.
    void screenForgotten();
    // The screen changed size: the frame is painted again once the size holds still.
    void screenResized(Clock::time_point now);
    // Output the edge wrote earlier still waits for the terminal to take it: no paint is queued
    // behind it (the frame presented last goes out once it has gone), nor the idle bell.
    void setOutputWaiting(bool waiting) { outputWaiting_ = waiting; }
    // The window the frame shows in. The fit rule (ScreenFit.h) says whether it shows at all (a
    // window too small shows a notice instead) and which rows: a blink where nothing of the frame
    // shows changes nothing there, and wakes nothing. Unset: 80 x 25, the whole frame.
    void setWindow(TerminalSize window);
    // The edge shows blinking cells itself (their attribute says which), so a blink phase needs no
    // paint: the core does not wake it for one.
    void setEdgeBlinks(bool blinks) { edgeBlinks_ = blinks; }

    // --- what to do ---
    // The next step at `now`. A paint or bell it answers counts as done.
    EdgeStep next(Clock::time_point now);
    // The phase to paint the frame in now if it has not been sent since it was presented (and no
    // output waits), and marks it sent: for output that must follow the frame (a bell).
    std::optional<bool> takeUnsentPaint(Clock::time_point now);
    // The same for the last frame before the edge gives the screen back: none if it is blank,
    // since giving the screen back erases it anyway.
    std::optional<bool> takeLastPaint(Clock::time_point now);
    // Runs next() against the edge until a key comes, or until the break request is raised (then
    // empty). A hang-up raises the break request.
    std::optional<Key> waitForKey(EdgePort& port);

    [[nodiscard]] const ScreenImage& frame() const { return frame_; }
    [[nodiscard]] Cursor cursor() const { return cursor_; }

private:
    [[nodiscard]] bool blinkMatters() const { return frameBlinks_ && !edgeBlinks_; }
    void findBlinkingCellsInView();

    TypedKeys keys_;
    std::deque<Key> wholeKeys_;  // from receiveKey(), ahead of the bytes' keys
    std::optional<Clock::time_point> charsetAnswerUntil_;
    BreakRequest& breaks_;
    bool hungUp_ = false;
    Clock::time_point lastInputAt_;
    Clock::time_point lastByteAt_;
    IdleTimer idle_;
    bool bellDue_ = false;

    BlinkClock blink_;
    ScreenImage frame_{};
    Cursor cursor_{};
    bool haveFrame_ = false;
    bool unsent_ = false;
    bool frameBlinks_ = false;  // a visible glyph in view blinks, so the blink phase changes what shows
    bool frameBlank_ = true;
    TerminalSize window_{};
    bool edgeBlinks_ = false;
    bool paintedBlinkShown_ = true;
    std::optional<Clock::time_point> settledAt_;  // after a resize: no paint before
    bool outputWaiting_ = false;
};

}  // namespace zorkat::terminal
