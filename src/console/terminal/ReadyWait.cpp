/*
 * Fills select()'s read and write sets from the watches, waits once, then copies each descriptor's
 * readiness back into its watch.
 */
#include "ReadyWait.h"

#include <sys/select.h>
#include <cerrno>

namespace zorkat::terminal {

bool waitUntilReady(std::span<Watch> watches, std::optional<std::chrono::milliseconds> timeout) {
    fd_set readable;
    fd_set writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    int highest = -1;
    for (Watch& watch : watches) {
        watch.ready = false;
        // Descriptors that select() cannot hold are left out, so they stay not ready.
        if (watch.fd < 0 || watch.fd >= FD_SETSIZE) continue;
        FD_SET(watch.fd, watch.forWriting ? &writable : &readable);
        if (watch.fd > highest) highest = watch.fd;
    }
    timeval limit{};
    if (timeout) {
        // A negative timeout becomes a poll; 1500 ms gives 1 s and 500000 µs.
        const auto ms = timeout->count() < 0 ? 0 : timeout->count();
        limit.tv_sec = static_cast<decltype(limit.tv_sec)>(ms / 1000);
        limit.tv_usec = static_cast<decltype(limit.tv_usec)>((ms % 1000) * 1000);
    }
    const int ready = select(highest + 1, &readable, &writable, nullptr, timeout ? &limit : nullptr);
    // An interrupting signal counts as a finished wait with every watch left not ready.
    if (ready < 0) return errno == EINTR;
    for (Watch& watch : watches) {
        if (watch.fd < 0 || watch.fd >= FD_SETSIZE) continue;
        watch.ready = FD_ISSET(watch.fd, watch.forWriting ? &writable : &readable) != 0;
    }
    return true;
}

}  // namespace zorkat::terminal
