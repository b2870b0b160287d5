/*
 * Relays process signals to the program through file-scope state shared with the handlers: a
 * non-blocking self-pipe whose read end wakes the key wait, an atomic pointer to the break
 * request, and copies of the give-back bytes and terminal mode for fatal signals. The constructor
 * fills that state, then installs break, event and fatal handlers and ignores SIGPIPE, saving each
 * previous action in its slot; the destructor puts all of them back. takeEvents() turns each byte
 * drained from the pipe into one event.
 */
#include "SignalRelay.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace zorkat::terminal {

namespace {

// Everything a handler touches lives here, prepared before the handlers are installed.
int wakeReadFd = -1;
int wakeWriteFd = -1;
int restoreInputFd = -1;
int restoreOutputFd = -1;
termios restoreTermios{};
bool restoreTermiosWanted = false;
// Fixed storage so the fatal handler writes without allocating; a longer give-back string is cut
// to 64 bytes.
std::array<char, 64> giveBackBytes{};
std::size_t giveBackLength = 0;
// Lock-free, as the static_assert demands, so a handler reads either no target or a whole pointer.
std::atomic<BreakRequest*> breakTarget{nullptr};
static_assert(std::atomic<BreakRequest*>::is_always_lock_free);

constexpr std::array breakSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array fatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array eventSignals = {SIGWINCH, SIGTSTP, SIGCONT};
// The extra slot holds SIGPIPE: 3 + 5 + 3 + 1 = 12 slots.
constexpr int handledCount = static_cast<int>(breakSignals.size() + fatalSignals.size() + eventSignals.size()) + 1;
std::array<struct sigaction, handledCount> previousActions{};
std::array<int, handledCount> handledSignals{};
bool installed = false;

void notify(SignalEvent event) {
    // errno is saved and restored so the interrupted code never sees a value changed by the
    // handler's write.
    const int savedErrno = errno;
    const char byte = static_cast<char>(event);
    [[maybe_unused]] ssize_t ignored = write(wakeWriteFd, &byte, 1);  // a full pipe already wakes
    errno = savedErrno;
}

void onBreakSignal(int) {
    if (BreakRequest* target = breakTarget.load()) target->raise();
    notify(SignalEvent::breakRaised);
}

void onEventSignal(int signal) {
    switch (signal) {
        case SIGWINCH: notify(SignalEvent::resized); break;
        case SIGTSTP: notify(SignalEvent::suspend); break;
        default: notify(SignalEvent::resumed); break;
    }
}

struct sigaction* previousActionOf(int signal) {
    for (int i = 0; i < handledCount; ++i) {
        if (handledSignals[static_cast<std::size_t>(i)] == signal) return &previousActions[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

void onFatalSignal(int signal) {
    [[maybe_unused]] ssize_t ignored = write(restoreOutputFd, giveBackBytes.data(), giveBackLength);
    if (restoreTermiosWanted) tcsetattr(restoreInputFd, TCSANOW, &restoreTermios);
    // Hand the signal on to whoever had it before (the default action, or a sanitizer's report).
    if (struct sigaction* previous = previousActionOf(signal)) sigaction(signal, previous, nullptr);
    raise(signal);  // blocked until this handler returns, then taken by the previous action
}

void install(int signal, void (*handler)(int), int flags, std::size_t slot) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    handledSignals[slot] = signal;
    sigaction(signal, &action, &previousActions[slot]);
}

}  // namespace

SignalRelay::SignalRelay(int inputFd, int outputFd, std::string_view giveBack, std::optional<termios> original,
                         BreakRequest& breaks) {
    // The handlers share the file-scope state, so a second relay would overwrite the first's.
    if (installed) throw std::logic_error("only one signal relay at a time");
    std::array<int, 2> pipeEnds{};
    if (pipe(pipeEnds.data()) != 0) throw std::runtime_error("cannot create the wake-up pipe");
    for (int fd : pipeEnds) {
        // Non-blocking ends: a handler's write to a full pipe fails at once instead of blocking,
        // and takeEvents() stops once the pipe is drained.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wakeReadFd = pipeEnds[0];
    wakeWriteFd = pipeEnds[1];
    restoreInputFd = inputFd;
    restoreOutputFd = outputFd;
    restoreTermiosWanted = original.has_value();
    if (original) restoreTermios = *original;
    breakTarget.store(&breaks);
    giveBackLength = std::min(giveBack.size(), giveBackBytes.size());
    std::copy_n(giveBack.begin(), giveBackLength, giveBackBytes.begin());

    // Everything a handler reads is set above before the first handler goes in, since a signal can
    // arrive as soon as one is installed.
    std::size_t slot = 0;
    for (int s : breakSignals) install(s, onBreakSignal, SA_RESTART, slot++);
    for (int s : eventSignals) install(s, onEventSignal, SA_RESTART, slot++);
    for (int s : fatalSignals) install(s, onFatalSignal, 0, slot++);
    install(SIGPIPE, SIG_IGN, 0, slot++);  // a vanished reader shows up as a failed write instead
    installed = true;
}

SignalRelay::~SignalRelay() {
    // Puts back, slot by slot, each action saved at install.
    for (std::size_t i = 0; i < handledSignals.size(); ++i) sigaction(handledSignals[i], &previousActions[i], nullptr);
    breakTarget.store(nullptr);
    close(wakeReadFd);
    close(wakeWriteFd);
    wakeReadFd = wakeWriteFd = -1;
    installed = false;
}

int SignalRelay::wakeFd() const { return wakeReadFd; }

std::vector<SignalEvent> SignalRelay::takeEvents() {
    std::vector<SignalEvent> events;
    std::array<char, 64> buffer{};
    // Reads until the pipe is empty or the read fails; EINTR retries.
    for (;;) {
        const ssize_t n = read(wakeReadFd, buffer.data(), buffer.size());
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                events.push_back(static_cast<SignalEvent>(buffer[static_cast<std::size_t>(i)]));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return events;
    }
}

void SignalRelay::stopProcess() {
    struct sigaction ours {};
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    // SIGTSTP is set to its default for the raise so the process really stops; once SIGCONT
    // resumes it, the relay's handler is put back, while the SIGCONT handler has still written its
    // resumed event.
    sigaction(SIGTSTP, &defaultAction, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace zorkat::terminal
