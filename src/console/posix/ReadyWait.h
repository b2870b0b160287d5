#pragma once
// Waiting for descriptors to become ready. Built on poll(), which watches any descriptor however
// high (a program may inherit a thousand and more); on macOS, where poll() on a terminal answers
// POLLNVAL, on select(), which there can watch only descriptors below FD_SETSIZE.
#include <chrono>
#include <optional>
#include <span>

namespace zorkat::terminal {

struct Watch {
    int fd = -1;  // negative: left out
    bool forWriting = false;
    bool ready = false;  // set by the wait
};

// Waits until at least one watched descriptor is ready, a signal interrupts, or `timeout` passes
// (none: no limit). False when the wait itself failed (a descriptor no longer valid).
bool waitUntilReady(std::span<Watch> watches, std::optional<std::chrono::milliseconds> timeout);

}  // namespace zorkat::terminal
