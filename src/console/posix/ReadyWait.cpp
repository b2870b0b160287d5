/*
 * Waits on a list of Watch entries for reading or writing readiness, clearing every ready flag
 * first and setting it afterwards for each descriptor the call reports; a signal that interrupts
 * counts as a finished wait with nothing ready, and other failures answer false.
 */
#include "ReadyWait.h"

#include <cerrno>

#if defined(__APPLE__)
#include <sys/select.h>
#else
#include <poll.h>
#include <vector>
#endif

namespace zorkat::terminal {

namespace {

int millisecondsOf(std::optional<std::chrono::milliseconds> timeout) {
    if (!timeout) return -1;
    const auto ms = timeout->count();
    // No timeout gives -1 for no limit, a negative one gives 0 for an immediate check, and
    // anything above a day is cut to 86,400,000 ms.
    return ms < 0 ? 0 : static_cast<int>(ms > 86'400'000 ? 86'400'000 : ms);
}

}  // namespace

#if defined(__APPLE__)

bool waitUntilReady(std::span<Watch> watches, std::optional<std::chrono::milliseconds> timeout) {
    fd_set readable;
    fd_set writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    int highest = -1;
    for (Watch& watch : watches) {
        watch.ready = false;
        // A descriptor that select() cannot hold is skipped and stays not ready.
        if (watch.fd < 0 || watch.fd >= FD_SETSIZE) continue;
        FD_SET(watch.fd, watch.forWriting ? &writable : &readable);
        if (watch.fd > highest) highest = watch.fd;
    }
    const int ms = millisecondsOf(timeout);
    timeval limit{};
    limit.tv_sec = ms / 1000;
    limit.tv_usec = (ms % 1000) * 1000;
    // A negative ms passes no limit at all, so select() waits until something is ready or a signal
    // comes.
    const int ready = select(highest + 1, &readable, &writable, nullptr, ms < 0 ? nullptr : &limit);
    if (ready < 0) return errno == EINTR;
    for (Watch& watch : watches) {
        if (watch.fd < 0 || watch.fd >= FD_SETSIZE) continue;
        watch.ready = FD_ISSET(watch.fd, watch.forWriting ? &writable : &readable) != 0;
    }
    return true;
}

#else

bool waitUntilReady(std::span<Watch> watches, std::optional<std::chrono::milliseconds> timeout) {
    std::vector<pollfd> polled;
    for (Watch& watch : watches) {
        watch.ready = false;
        // A negative descriptor is left out by poll() itself.
        polled.push_back(pollfd{watch.fd, static_cast<short>(watch.forWriting ? POLLOUT : POLLIN), 0});
    }
    const int ready = poll(polled.data(), static_cast<nfds_t>(polled.size()), millisecondsOf(timeout));
    if (ready < 0) return errno == EINTR;
    for (std::size_t i = 0; i < polled.size(); ++i) {
        // A descriptor that poll() no longer knows ends the wait with false; the watches after it
        // keep their cleared flags.
        if ((polled[i].revents & POLLNVAL) != 0) return false;
        // An error or a hang-up counts as ready: the read or write that follows reports it.
        watches[i].ready = polled[i].revents != 0;
    }
    return true;
}

#endif

}  // namespace zorkat::terminal
