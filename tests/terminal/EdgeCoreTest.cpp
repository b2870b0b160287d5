// The timing rules every console edge shares, as tables of what the core answers at given moments:
// keys before paints, the Esc delay, the blink, the idle timer, the hang-up. No terminal, no clock.
#include "EdgeCore.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "BlinkClock.h"
#include "TextAttribute.h"

namespace zorkat::terminal {
namespace {

using namespace std::chrono_literals;
using Action = EdgeStep::Action;
using Clock = EdgeCore::Clock;

const Clock::time_point t0{1000s};

ScreenImage frameWith(std::uint8_t glyph, TextAttribute attribute) {
    ScreenImage image{};
    for (std::size_t at = 0; at < image.size(); at += 2) {
        image[at] = ' ';
        image[at + 1] = 0x07;
    }
    image[cellOffset(10, 24)] = glyph;
    image[cellOffset(10, 24) + 1] = attribute;
    return image;
}

const ScreenImage plainFrame = frameWith('A', 0x07);
const ScreenImage blinkingFrame = frameWith('A', 0x87);

struct Rig {
    Rig() : core({}, breaks, t0) {}
    void type(std::string_view bytes, Clock::time_point at) {
        core.receive(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), at);
    }
    // The steps up to and including the first wait (or hang-up), as the edge would take them.
    std::vector<EdgeStep> stepsAt(Clock::time_point now) {
        std::vector<EdgeStep> steps;
        for (int i = 0; i < 10; ++i) {
            steps.push_back(core.next(now));
            if (steps.back().action == Action::wait || steps.back().action == Action::hangUp) break;
        }
        return steps;
    }
    BreakRequest breaks;
    EdgeCore core;
};

std::vector<Action> actionsOf(const std::vector<EdgeStep>& steps) {
    std::vector<Action> actions;
    for (const EdgeStep& step : steps) actions.push_back(step.action);
    return actions;
}

TEST(EdgeCore, KeysTypedAheadComeBeforeAnyPaintAndThePaintBeforeTheWait) {
    Rig rig;
    rig.core.present(plainFrame, Cursor{3, 4});
    rig.type("ab", t0);
    const auto steps = rig.stepsAt(t0);
    ASSERT_EQ(actionsOf(steps), (std::vector{Action::key, Action::key, Action::paint, Action::wait}));
    EXPECT_EQ(steps[0].key.character, 'a');
    EXPECT_EQ(steps[1].key.character, 'b');
    EXPECT_EQ(steps[3].wakeAt, std::nullopt) << "nothing due: no timeout at all";
    EXPECT_EQ(rig.core.cursor(), (Cursor{3, 4}));
    EXPECT_EQ(actionsOf(rig.stepsAt(t0 + 1s)), std::vector{Action::wait}) << "a frame is painted once";
    rig.core.screenForgotten();
    EXPECT_EQ(actionsOf(rig.stepsAt(t0 + 2s)), (std::vector{Action::paint, Action::wait}));
}

TEST(EdgeCore, WholeKeysAndTypedBytesCountAlike) {
    Rig rig;
    rig.core.receiveKey(Key{'x', 0}, t0);
    rig.type("y", t0);
    const auto steps = rig.stepsAt(t0);
    ASSERT_EQ(actionsOf(steps), (std::vector{Action::key, Action::key, Action::wait}));
    EXPECT_EQ(steps[0].key.character, 'x');
    EXPECT_EQ(steps[1].key.character, 'y');
}

TEST(EdgeCore, ALoneEscIsTheEscKeyAfterTheDelayAndASplitSequenceIsOneKey) {
    Rig lone;
    lone.type("\x1b", t0);
    EXPECT_EQ(lone.core.next(t0).wakeAt, t0 + EdgeCore::escapeDelay);
    EXPECT_EQ(lone.core.next(t0 + 49ms).action, Action::wait);
    const EdgeStep esc = lone.core.next(t0 + 50ms);
    EXPECT_EQ(esc.action, Action::key);
    EXPECT_EQ(esc.key.character, 27);

    Rig split;
    split.type("\x1b[", t0);
    EXPECT_EQ(split.core.next(t0 + 30ms).action, Action::wait);
    split.type("A", t0 + 40ms);
    const EdgeStep up = split.core.next(t0 + 90ms);
    EXPECT_EQ(up.action, Action::key);
    EXPECT_EQ(up.key.scan, 72) << "cursor up, not Esc [ A";
}

TEST(EdgeCore, TheBlinkRepaintsAtEachPhaseChangeOnlyWhereItShows) {
    const auto half = BlinkClock::halfPeriod;
    Rig rig;
    rig.core.present(blinkingFrame, {});
    EXPECT_EQ(rig.core.next(t0).action, Action::paint);
    const EdgeStep wait = rig.core.next(t0);
    EXPECT_EQ(wait.wakeAt, t0 + half);
    EXPECT_EQ(rig.core.next(t0 + half - 1ms).action, Action::wait);
    const EdgeStep hidden = rig.core.next(t0 + half);
    EXPECT_EQ(hidden.action, Action::paint);
    EXPECT_FALSE(hidden.blinkShown);
    EXPECT_EQ(rig.core.next(t0 + half).wakeAt, t0 + 2 * half);
    EXPECT_TRUE(rig.core.next(t0 + 2 * half).blinkShown);

    // The too-small notice, a view of rows without the blinking cell (at 80 x 20 the cursor's
    // row 1 and the rows after it), and a frame whose blinking cells are blank, do not blink.
    for (const TerminalSize window : {TerminalSize{60, 25}, TerminalSize{80, 20}}) {
        rig.core.setWindow(window);
        EXPECT_EQ(rig.core.next(t0 + 3 * half).action, Action::wait);
        EXPECT_EQ(rig.core.next(t0 + 3 * half).wakeAt, std::nullopt);
    }
    rig.core.setWindow({80, 21});  // rows 5 to 25: the cursor on row 25, the blinking cell on 24
    rig.core.present(blinkingFrame, Cursor{1, 25});
    EXPECT_EQ(rig.core.next(t0 + 3 * half).action, Action::paint);
    EXPECT_EQ(rig.core.next(t0 + 3 * half).wakeAt, t0 + 4 * half);
    rig.core.setWindow({80, 25});
    rig.core.present(frameWith(' ', 0x87), {});
    EXPECT_EQ(actionsOf(rig.stepsAt(t0 + 5 * half)), (std::vector{Action::paint, Action::wait}));
    EXPECT_EQ(rig.core.next(t0 + 6 * half).wakeAt, std::nullopt);
}

TEST(EdgeCore, IdleTimeoutRingsPaintsFirstAndEndsLikeAHangUp) {
    Rig rig;
    rig.core.setIdleTimeout(60s, t0);
    rig.core.present(plainFrame, {});
    EXPECT_EQ(rig.stepsAt(t0).back().wakeAt, t0 + 50s);
    rig.core.present(frameWith('B', 0x07), {});  // presented, not yet painted, when the warning is due
    EXPECT_EQ(actionsOf(rig.stepsAt(t0 + 50s)), (std::vector{Action::paint, Action::bell, Action::wait}));
    EXPECT_EQ(rig.core.next(t0 + 51s).wakeAt, t0 + 60s);
    rig.type("k", t0 + 55s);  // a key starts the idle time and the warning again
    EXPECT_EQ(rig.core.next(t0 + 55s).action, Action::key);
    EXPECT_EQ(rig.core.next(t0 + 61s).wakeAt, t0 + 105s) << "the old deadline no longer counts";
    EXPECT_EQ(actionsOf(rig.stepsAt(t0 + 105s)), (std::vector{Action::bell, Action::wait}));
    EXPECT_EQ(rig.core.next(t0 + 115s).action, Action::hangUp);
}

TEST(EdgeCore, AResizeRepaintsOnceTheSizeHoldsStill) {
    Rig rig;
    rig.core.present(plainFrame, {});
    EXPECT_EQ(rig.core.next(t0).action, Action::paint);
    rig.core.screenResized(t0 + 1s);
    rig.core.screenResized(t0 + 1s + 60ms);  // still being dragged
    EXPECT_EQ(rig.core.next(t0 + 1s + 100ms).wakeAt, t0 + 1s + 60ms + EdgeCore::resizeSettle);
    rig.type("k", t0 + 1s + 100ms);
    EXPECT_EQ(rig.core.next(t0 + 1s + 100ms).action, Action::key) << "keys do not wait for the size";
    EXPECT_EQ(actionsOf(rig.stepsAt(t0 + 1s + 160ms)), (std::vector{Action::paint, Action::wait}));
}

TEST(EdgeCore, NothingIsPaintedBehindOutputTheTerminalHasNotTaken) {
    Rig rig;
    rig.core.setIdleTimeout(60s, t0);
    rig.core.present(blinkingFrame, {});
    EXPECT_EQ(rig.core.next(t0).action, Action::paint);
    rig.core.setOutputWaiting(true);
    rig.core.present(frameWith('B', 0x87), {});
    const EdgeStep waiting = rig.core.next(t0 + 1s);  // a new frame and a blink change are due
    EXPECT_EQ(waiting.action, Action::wait);
    EXPECT_EQ(waiting.wakeAt, t0 + 50s) << "only the idle timer wakes the wait; room for output does too";
    EXPECT_EQ(rig.core.takeUnsentPaint(t0 + 1s), std::nullopt) << "a bell does not bring the frame forward";
    EXPECT_EQ(rig.core.next(t0 + 50s).action, Action::wait) << "nor the idle bell";
    rig.core.setOutputWaiting(false);  // the terminal took it: the frame, then the bell
    EXPECT_EQ(actionsOf(rig.stepsAt(t0 + 51s)), (std::vector{Action::paint, Action::bell, Action::wait}));
    rig.core.setOutputWaiting(true);
    EXPECT_EQ(rig.core.next(t0 + 60s).action, Action::hangUp) << "the idle timeout ends it all the same";
}

TEST(EdgeCore, AHangUpUsesEveryKeyReceivedThenEnds) {
    Rig rig;
    rig.core.present(plainFrame, {});
    rig.type("ab\x1b", t0);  // the Esc is settled at once: nothing more can follow
    rig.core.hangUp();
    const auto steps = rig.stepsAt(t0);
    ASSERT_EQ(actionsOf(steps), (std::vector{Action::key, Action::key, Action::key, Action::hangUp}));
    EXPECT_EQ(steps[2].key.character, 27);
    EXPECT_FALSE(rig.breaks.isRaised()) << "the edge raises the break when it acts on the hang-up";
}

TEST(EdgeCore, TheQuitKeyRaisesTheBreakAndDiscardingDropsEverythingQueued) {
    Rig rig;
    rig.type("a\x1c", t0);
    EXPECT_TRUE(rig.breaks.isRaised());
    rig.core.receiveKey(Key{'b', 0}, t0);
    rig.type("\x1b[", t0);
    rig.core.discardQueuedKeys();
    EXPECT_EQ(rig.core.next(t0 + 1s).action, Action::wait);
}

// A late answer to the character set probe: keys whose reading depends on it wait for it and are
// then read as the terminal meant them; the answer is never a key, however a pause cuts it.
TEST(EdgeCore, ALateCharsetAnswerDecidesHowTheKeysThatWaitedAreRead) {
    const std::string_view aUmlautUtf8 = "\xc3\xa4";  // code page 437 0x84
    struct Case {
        const char* name;
        std::vector<std::string_view> pieces;  // 100 ms apart: each pause is longer than the Esc delay
        std::optional<Charset> answer;         // the charset step, if any
        std::vector<std::uint8_t> keys;        // the characters typed, in order
    };
    const Case cases[] = {
        {"a UTF-8 answer after the keys", {"x", aUmlautUtf8, "y", "\x1b[1;2R"}, Charset::utf8, {'x', 0x84, 'y'}},
        {"the answer cut by a pause", {"\x1b[1;", "2R", aUmlautUtf8}, Charset::utf8, {0x84}},
        {"the answer cut by pauses behind a key that waits",
         {aUmlautUtf8, "\x1b[", "1;", "2R", "z"},
         Charset::utf8,
         {0x84, 'z'}},
        {"a single-byte answer first", {"\x1b[1;3R", aUmlautUtf8}, Charset::cp437, {0xc3, 0xa4}},
        {"a report that answers nothing (Ctrl-F3) is no key", {"\x1b[1;5R", "q"}, std::nullopt, {'q'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BreakRequest breaks;
        EdgeCore core(KeyDecoderOptions{false, 0x1C}, breaks, t0);  // the locale said single-byte
        core.awaitCharsetAnswer(t0 + 5s);
        std::optional<Charset> answered;
        std::vector<std::uint8_t> keys;
        auto at = t0;
        auto drain = [&] {
            for (EdgeStep step = core.next(at); step.action != Action::wait; step = core.next(at)) {
                if (step.action == Action::key) keys.push_back(step.key.character);
                if (step.action == Action::charset) {
                    answered = step.charset;
                    core.setKeyOptions(KeyDecoderOptions{step.charset == Charset::utf8, 0x1C});
                }
            }
        };
        for (std::string_view piece : c.pieces) {
            core.receive(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()), at);
            drain();
            at += 100ms;
            drain();
        }
        EXPECT_EQ(answered, c.answer);
        at = t0 + 5s;  // the wait for an answer ends
        drain();
        EXPECT_EQ(keys, c.keys);
    }
}

TEST(EdgeCore, WithoutALateAnswerTheKeysThatWaitedAreReadAsBeforeAndTheQuitKeyNeverWaits) {
    Rig rig;
    rig.core.awaitCharsetAnswer(t0 + 5s);
    rig.type("\xc3\xa4", t0);
    const EdgeStep waiting = rig.core.next(t0 + 1s);
    EXPECT_EQ(waiting.action, Action::wait);
    EXPECT_EQ(waiting.wakeAt, t0 + 5s) << "woken when the wait for the answer ends";
    rig.type("\x1c", t0 + 1s);
    EXPECT_TRUE(rig.breaks.isRaised());
    const EdgeStep key = rig.core.next(t0 + 5s);
    ASSERT_EQ(key.action, Action::key);
    EXPECT_EQ(key.key.character, 0x84) << "read as the options say: UTF-8";
}

// A paste start mark without its end mark (a terminal that lost it, a script) would make every
// later key pasted: the paste ends once no byte has come for a while, after the keys before it.
TEST(EdgeCore, APasteEndsAtAPauseWithoutItsEndMark) {
    const Key pasteEnd{0, 0, KeyMark::pasteEnd};
    Rig rig;
    rig.type("\x1b[200~ab", t0);
    auto steps = rig.stepsAt(t0);
    ASSERT_EQ(actionsOf(steps), (std::vector{Action::key, Action::key, Action::key, Action::wait}));
    EXPECT_EQ(steps[0].key.mark, KeyMark::pasteStart);
    EXPECT_EQ(steps[3].wakeAt, t0 + EdgeCore::pasteSilence);
    rig.type("c", t0 + 400ms);  // still coming: still the paste
    EXPECT_EQ(rig.core.next(t0 + 400ms).key.character, 'c');
    EXPECT_EQ(rig.core.next(t0 + 899ms).action, Action::wait);
    steps = rig.stepsAt(t0 + 900ms);
    ASSERT_EQ(actionsOf(steps), (std::vector{Action::key, Action::wait}));
    EXPECT_EQ(steps[0].key, pasteEnd);
    EXPECT_EQ(steps[1].wakeAt, std::nullopt);

    // Keys that come after the pause, before the core was asked again, follow the end.
    rig.type("\x1b[200~d", t0 + 2s);
    rig.type("Y", t0 + 3s);
    steps = rig.stepsAt(t0 + 3s);
    ASSERT_EQ(actionsOf(steps), (std::vector{Action::key, Action::key, Action::key, Action::key, Action::wait}));
    EXPECT_EQ(steps[2].key, pasteEnd);
    EXPECT_EQ(steps[3].key.character, 'Y');
}

TEST(EdgeCore, TheLastFrameIsPaintedOnlyIfUnsentAndNotBlank) {
    Rig rig;
    EXPECT_EQ(rig.core.takeLastPaint(t0), std::nullopt) << "no frame";
    rig.core.present(frameWith(' ', 0x07), {});
    EXPECT_EQ(rig.core.takeLastPaint(t0), std::nullopt) << "blank";
    rig.core.present(plainFrame, {});
    EXPECT_EQ(rig.core.takeLastPaint(t0), std::optional<bool>(true));
    EXPECT_EQ(rig.core.takeLastPaint(t0), std::nullopt) << "already sent";
}

// The blink's rhythm: 229 ms shown, 229 ms hidden, and the wait until the next change never zero,
// so a wait that ends at the change always finds the new phase.
TEST(BlinkClock, PhaseAndTimeToTheNextChange) {
    const BlinkClock::Clock::time_point epoch{5s};
    const BlinkClock clock(epoch);
    struct Row {
        std::chrono::microseconds after;
        bool shown;
        std::chrono::milliseconds untilChange;
    };
    const Row rows[] = {
        {0us, true, 229ms},        {1000us, true, 228ms},         {228'000us, true, 1ms},  {228'100us, true, 1ms},
        {228'999us, true, 1ms},    {229'000us, false, 229ms},     {457'999us, false, 1ms}, {458'000us, true, 229ms},
        {687'000us, false, 229ms}, {10 * 458'000us, true, 229ms},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.after.count());
        const auto now = epoch + row.after;
        EXPECT_EQ(clock.shownAt(now), row.shown);
        EXPECT_EQ(clock.untilNextChange(now), row.untilChange);
        EXPECT_NE(clock.shownAt(now + clock.untilNextChange(now)), row.shown);
    }
}

}  // namespace
}  // namespace zorkat::terminal
