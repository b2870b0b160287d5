/*
 * Writes a buffer to a non-blocking descriptor, retrying short writes and waiting with poll() for
 * room, until everything is sent, the reader breaks, or no byte has been taken for the whole
 * patience.
 */
#include "PatientWrite.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>

namespace zorkat::terminal {

namespace {

long millisecondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // A start at 5.900 s and now at 6.100 s give 1000 + (-800) = 200 ms.
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
}

}  // namespace

PatientWriteResult writeWhileTaken(int fd, const char* bytes, std::size_t length, std::chrono::milliseconds patience) {
    const long patienceMs = static_cast<long>(patience.count());
    PatientWriteResult result;
    timespec lastProgress{};
    clock_gettime(CLOCK_MONOTONIC, &lastProgress);
    while (result.sent < length) {
        const ssize_t n = write(fd, bytes + result.sent, length - result.sent);
        if (n > 0) {
            result.sent += static_cast<std::size_t>(n);
            clock_gettime(CLOCK_MONOTONIC, &lastProgress);
            continue;
        }
        // EINTR retries at once; a zero-byte write or EAGAIN falls through to the wait below.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            result.broken = true;
            return result;
        }
        const long waited = millisecondsSince(lastProgress);
        // Every accepted byte resets lastProgress, so only a reader that takes nothing for the
        // whole patience is given up.
        if (waited >= patienceMs) return result;
        pollfd room{fd, POLLOUT, 0};
        if (poll(&room, 1, static_cast<int>(patienceMs - waited)) < 0 || (room.revents & POLLNVAL) != 0) {
            const timespec pause{0, 10'000'000};  // where poll() cannot watch a terminal (macOS)
            nanosleep(&pause, nullptr);
        }
    }
    return result;
}

}  // namespace zorkat::terminal
