#pragma once
// The one rule for output at the end: wait for a slow reader, give up on one that takes nothing.
#include <chrono>
#include <cstddef>

namespace zorkat::terminal {

struct PatientWriteResult {
    std::size_t sent = 0;
    bool broken = false;  // nobody reads any more (EPIPE, EIO after a hang-up)
};

// Writes all of `length` bytes to the non-blocking `fd`, waiting for room while the reader still
// takes bytes. A reader that takes nothing for `patience` is given up; the time before the call
// counts, so a caller that has waited already passes what is left. Only async-signal-safe calls:
// a signal handler's give-back uses it as the orderly end does.
PatientWriteResult writeWhileTaken(int fd, const char* bytes, std::size_t length, std::chrono::milliseconds patience);

}  // namespace zorkat::terminal
