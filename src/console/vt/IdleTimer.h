#pragma once
// The idle timeout: how long the program may wait for a key before it ends as on a hang-up, with
// a warning bell shortly before. Pure: the session feeds it the clock.
#include <chrono>
#include <optional>

namespace zorkat::terminal {

class IdleTimer {
public:
    using Clock = std::chrono::steady_clock;
    // The bell rings this long before the end (with longer timeouts only).
    static constexpr std::chrono::seconds warning{10};

    enum class Due { nothing, bell, end };

    IdleTimer() = default;  // never ends
    IdleTimer(Clock::duration timeout, Clock::time_point start) : timeout_(timeout) { restart(start); }

    // Input arrived: the idle time starts again, and so does the warning.
    void restart(Clock::time_point now) {
        lastActivity_ = now;
        bellRung_ = false;
    }
    // What is due at `now`; the bell is reported once for each idle stretch.
    Due check(Clock::time_point now) {
        if (!timeout_) return Due::nothing;
        if (now - lastActivity_ >= *timeout_) return Due::end;
        if (hasWarning() && !bellRung_ && now - lastActivity_ >= *timeout_ - warning) {
            bellRung_ = true;
            return Due::bell;
        }
        return Due::nothing;
    }
    // When check() next has something to report, for the wait's timeout.
    [[nodiscard]] std::optional<Clock::time_point> nextDeadline() const {
        if (!timeout_) return std::nullopt;
        if (hasWarning() && !bellRung_) return lastActivity_ + *timeout_ - warning;
        return lastActivity_ + *timeout_;
    }

private:
    [[nodiscard]] bool hasWarning() const { return timeout_ && *timeout_ > warning; }

    std::optional<Clock::duration> timeout_;
    Clock::time_point lastActivity_{};
    bool bellRung_ = false;
};

}  // namespace zorkat::terminal
