#pragma once
// Waiting for descriptors to become ready. Built on select(), which works on terminal devices
// everywhere (poll() on a terminal answers POLLNVAL on macOS).
#include <chrono>
#include <optional>
#include <span>

namespace zorkat::terminal {

struct Watch {
    int fd = -1;
    bool forWriting = false;
    bool ready = false;  // set by the wait
};

// Waits until at least one watched descriptor is ready, a signal interrupts, or `timeout` passes
// (none: no limit). False when the wait itself failed (a descriptor no longer valid).
bool waitUntilReady(std::span<Watch> watches, std::optional<std::chrono::milliseconds> timeout);

}  // namespace zorkat::terminal
