#pragma once
#include <atomic>

namespace zorkat {

// The Ctrl-Break flag. raise() may be called at any moment, from a signal handler too (the flag is a
// lock-free atomic); the console looks at it only at the end of readKey and of its write operations.
class BreakRequest {
public:
    void raise() noexcept { raised_.store(true, std::memory_order_relaxed); }
    [[nodiscard]] bool isRaised() const noexcept { return raised_.load(std::memory_order_relaxed); }
    // Clears the flag and tells whether it was set.
    bool take() noexcept { return raised_.exchange(false, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> raised_{false};
};

}  // namespace zorkat
