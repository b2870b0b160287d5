#pragma once
#include <optional>

#include "BreakRequest.h"
#include "Key.h"

namespace zorkat {

// Where the console's keyboard queue comes from: a real terminal, a browser page, or a script in
// tests. The keyboard also owns the break request: whatever notices Ctrl-Break (the break key, a
// signal, the end of input) raises it here, and the console takes it at its check points.
class KeySource {
public:
    virtual ~KeySource() = default;
    // The next key in typing order, waiting as long as none is queued. Empty when a break request
    // ended the wait.
    virtual std::optional<Key> waitForKey() = 0;
    // Drops every key still waiting in the queue.
    virtual void discardQueuedKeys() = 0;

    BreakRequest& breakRequest() noexcept { return break_; }
    [[nodiscard]] bool breakRequested() const noexcept { return break_.isRaised(); }

protected:
    KeySource() = default;
    KeySource(const KeySource&) = delete;
    KeySource& operator=(const KeySource&) = delete;

private:
    BreakRequest break_;
};

}  // namespace zorkat
