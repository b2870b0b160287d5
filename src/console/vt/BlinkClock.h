#pragma once
// The software blink every edge shares: a blinking glyph shows for 16 frames of the PC's 70 Hz
// (229 ms), then hides for as long. Pure: the caller says what time it is.
#include <chrono>

namespace zorkat::terminal {

class BlinkClock {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds halfPeriod{229};

    explicit BlinkClock(Clock::time_point epoch = Clock::now()) : epoch_(epoch) {}

    // Whether blinking glyphs show at `when`.
    [[nodiscard]] bool shownAt(Clock::time_point when) const { return ((when - epoch_) / halfPeriod) % 2 == 0; }
    // How long after `now` the phase changes next.
    [[nodiscard]] std::chrono::milliseconds untilNextChange(Clock::time_point now) const {
        const Clock::time_point next = epoch_ + ((now - epoch_) / halfPeriod + 1) * halfPeriod;
        return std::chrono::ceil<std::chrono::milliseconds>(next - now);
    }

private:
    Clock::time_point epoch_;
};

}  // namespace zorkat::terminal
