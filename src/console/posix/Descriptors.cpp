/*
 * Keeps descriptors 0 to 2 occupied, moves the program's own descriptors above them, and gives
 * NonBlockingOutput a writing descriptor that does not block, recording what close() must undo: a
 * reopened terminal to close, or the original status flags to set back.
 */
#include "Descriptors.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace zorkat::terminal {

void reserveStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        // A descriptor counts as closed only when fcntl fails with EBADF; any other failure leaves
        // it alone.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free descriptor: this one, since the lower ones are open by now.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

int aboveStandardDescriptors(int fd) {
    if (fd > 2) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        return fd;
    }
    // F_DUPFD_CLOEXEC answers the lowest free descriptor of 3 or more; when it fails, the original
    // descriptor, still at 0 to 2, is answered unchanged.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return fd;
    ::close(fd);
    return moved;
}

NonBlockingOutput::NonBlockingOutput(int fd) : original_(fd), fd_(fd) {
    if (isatty(fd) == 1) {
        if (const char* name = ttyname(fd)) {
            // A description of its own, so that O_NONBLOCK does not reach the other holders of the
            // terminal's shared description.
            const int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (own >= 0) {
                fd_ = aboveStandardDescriptors(own);
                ownDescription_ = true;
                return;
            }
        }
    }
    originalFlags_ = fcntl(fd, F_GETFL);
    if (originalFlags_ != -1 && (originalFlags_ & O_NONBLOCK) == 0) {
        fcntl(fd, F_SETFL, originalFlags_ | O_NONBLOCK);
    } else {
        originalFlags_ = -1;  // already non-blocking, or not to be touched
    }
}

NonBlockingOutput::~NonBlockingOutput() { close(); }

std::optional<NonBlockingOutput::FlagsToRestore> NonBlockingOutput::flagsToRestore() const {
    if (originalFlags_ == -1) return std::nullopt;
    return FlagsToRestore{original_, originalFlags_};
}

// Resetting ownDescription_ and originalFlags_ is what lets a second call do nothing but point fd_
// back at the original.
void NonBlockingOutput::close() {
    if (ownDescription_) {
        ::close(fd_);
        ownDescription_ = false;
    } else if (originalFlags_ != -1) {
        fcntl(original_, F_SETFL, originalFlags_);
        originalFlags_ = -1;
    }
    fd_ = original_;
}

}  // namespace zorkat::terminal
