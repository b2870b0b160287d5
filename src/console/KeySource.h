#pragma once
#include "Key.h"

namespace zorkat {

// Where the console's keyboard queue comes from: a real terminal, or a script in tests.
class KeySource {
public:
    virtual ~KeySource() = default;
    // The next key in typing order, waiting as long as none is queued. A raised break request
    // ends the wait with the Ctrl-Break key (0, 0).
    virtual Key waitForKey() = 0;
    // Drops every key still waiting in the queue.
    virtual void discardQueuedKeys() = 0;
};

}  // namespace zorkat
