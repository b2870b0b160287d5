#include "SignalRelay.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <stdexcept>

#include "Descriptors.h"
#include "EdgeCore.h"
#include "PatientWrite.h"

namespace zorkat::terminal {

namespace {

// Everything a handler touches lives here, prepared before the handlers are installed.
int wakeReadFd = -1;
int wakeWriteFd = -1;
GiveBackPlan giveBack;
std::array<char, 64> giveBackBytes{};
std::size_t giveBackLength = 0;
std::atomic<BreakRequest*> breakTarget{nullptr};
std::atomic<bool> terminalReturned{false};  // the one record of whether the terminal is the program's
std::atomic<int> endingStatus{-1};
static_assert(std::atomic<BreakRequest*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Ctrl-Break from outside.
constexpr std::array breakSignals = {SIGINT, SIGTERM, SIGQUIT};
// Raised by a fault of the program itself: the terminal is given back and the signal (or a
// sanitizer's report) takes its course.
constexpr std::array faultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// Sent from outside, ending the process by default: the terminal is given back first, then the
// signal ends it, so the parent sees the true cause.
constexpr std::array endingSignals = {SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
                                      SIGPWR,
#endif
#ifdef SIGSTKFLT
                                      SIGSTKFLT,
#endif
#ifdef SIGLOST
                                      SIGLOST,
#endif
#ifdef SIGEMT
                                      SIGEMT
#endif
};
constexpr std::array eventSignals = {SIGWINCH, SIGTSTP, SIGCONT};
// The terminal's own stops: a program in the background that reads from the terminal, or changes
// its settings (or writes, under `stty tostop`). Given back before the stop, like SIGTSTP.
constexpr std::array terminalStopSignals = {SIGTTIN, SIGTTOU};
constexpr std::size_t mostHandled = 128;
std::array<struct sigaction, mostHandled> previousActions{};
std::array<int, mostHandled> handledSignals{};
std::size_t handledCount = 0;
bool installed = false;

void notify(SignalEvent event) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(event);
    [[maybe_unused]] ssize_t ignored = write(wakeWriteFd, &byte, 1);  // a full pipe already wakes
    errno = savedErrno;
}

void giveTerminalBackNow() {
    if (terminalReturned.exchange(true)) return;
    const int savedErrno = errno;
    // Output the program queued may fill the terminal at the moment of a crash: the give-back waits
    // for room as long as the terminal takes bytes.
    writeWhileTaken(giveBack.outputFd, giveBackBytes.data(), giveBackLength, EdgeCore::outputPatience);
    errno = savedErrno;
    if (giveBack.inputMode) tcsetattr(giveBack.inputFd, TCSANOW, &*giveBack.inputMode);
    if (giveBack.flagsFd >= 0) fcntl(giveBack.flagsFd, F_SETFL, giveBack.flags);
}

// The program already knows its exit status: a late signal does not change it.
void exitIfEnding() {
    const int status = endingStatus.load();
    if (status < 0) return;
    giveTerminalBackNow();
    _exit(status);
}

void onBreakSignal(int) {
    exitIfEnding();
    if (BreakRequest* target = breakTarget.load()) target->raise();
    notify(SignalEvent::breakRaised);
}

// The line is gone: the key wait takes what was typed before it, then ends as on a break.
void onHangUpSignal(int) {
    exitIfEnding();
    notify(SignalEvent::hungUp);
}

// Stops here, in the handler, and not through the key wait as SIGTSTP does: the terminal call that
// raised the signal is restarted once the handler returns, and from the background would raise it
// again before the key wait ever ran. While the handler runs the signal is blocked, so the
// give-back itself is let through to the terminal.
void onTerminalStopSignal(int signal) {
    giveTerminalBackNow();
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    struct sigaction ours {};
    sigaction(signal, &defaultAction, &ours);
    raise(signal);  // pending while blocked; the stop comes with the unblocking
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    sigaction(signal, &ours, nullptr);
    // Continued (or never stopped, in an orphaned process group): the key wait takes the terminal
    // again. SIGCONT says the same; the second take-over costs nothing but its bytes.
    notify(SignalEvent::resumed);
}

void onEventSignal(int signal) {
    switch (signal) {
        case SIGWINCH: notify(SignalEvent::resized); break;
        case SIGTSTP: notify(SignalEvent::suspend); break;
        default: notify(SignalEvent::resumed); break;
    }
}

struct sigaction* previousActionOf(int signal) {
    for (std::size_t i = 0; i < handledCount; ++i) {
        if (handledSignals[i] == signal) return &previousActions[i];
    }
    return nullptr;
}

void onFatalSignal(int signal) {
    giveTerminalBackNow();
    // Hand the signal on to whoever had it before (the default action, or a sanitizer's report).
    if (struct sigaction* previous = previousActionOf(signal)) sigaction(signal, previous, nullptr);
    raise(signal);  // blocked until this handler returns, then taken by the previous action
}

void onEndingSignal(int signal) {
    exitIfEnding();
    onFatalSignal(signal);
}

// The fault handlers run here: a stack overflow leaves no room on the stack that overflowed, and
// the terminal must still be given back. Static, so it exists before any fault.
alignas(16) std::array<char, 64 * 1024> faultStack{};

void provideFaultStack() {
    stack_t alternate{};
    alternate.ss_sp = faultStack.data();
    alternate.ss_size = faultStack.size();
    stack_t current{};
    // An alternate stack someone else set up (a sanitizer's) serves as well.
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
    sigaltstack(&alternate, nullptr);
}

void install(int signal, void (*handler)(int), int flags) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0) return;
    // A signal ignored by whoever started us (nohup, a door host) stays ignored: no give-back, no
    // stop and no end for it.
    const bool keepsIgnored = handler == onFatalSignal || handler == onEndingSignal || handler == onHangUpSignal ||
                              handler == onTerminalStopSignal || signal == SIGTSTP;
    if (keepsIgnored && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    handledSignals[handledCount] = signal;
    if (sigaction(signal, &action, &previousActions[handledCount]) == 0) ++handledCount;
}

// A starter that blocked signals (a door host, a service manager) passes its mask on: the signals
// the program handles are unblocked, or a SIGTERM would wait and a resize never be seen.
sigset_t previousMask;
void unblockHandledSignals() {
    sigset_t handled;
    sigemptyset(&handled);
    for (std::size_t i = 0; i < handledCount; ++i) sigaddset(&handled, handledSignals[i]);
    sigprocmask(SIG_UNBLOCK, &handled, &previousMask);
}

}  // namespace

SignalRelay::SignalRelay(const GiveBackPlan& plan, BreakRequest& breaks) {
    if (installed) throw std::logic_error("only one signal relay at a time");
    std::array<int, 2> pipeEnds{};
    if (pipe(pipeEnds.data()) != 0) throw std::runtime_error("cannot create the wake-up pipe");
    for (int& fd : pipeEnds) {
        fd = aboveStandardDescriptors(fd);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    wakeReadFd = pipeEnds[0];
    wakeWriteFd = pipeEnds[1];
    giveBack = plan;
    giveBackLength = std::min(plan.bytes.size(), giveBackBytes.size());
    std::copy_n(plan.bytes.begin(), giveBackLength, giveBackBytes.begin());
    giveBack.bytes = {};
    breakTarget.store(&breaks);
    terminalReturned.store(false);
    endingStatus.store(-1);

    handledCount = 0;
    for (int s : breakSignals) install(s, onBreakSignal, SA_RESTART);
    install(SIGHUP, onHangUpSignal, SA_RESTART);
    for (int s : eventSignals) install(s, onEventSignal, SA_RESTART);
    provideFaultStack();
    for (int s : faultSignals) install(s, onFatalSignal, SA_ONSTACK);
    for (int s : endingSignals) install(s, onEndingSignal, SA_RESTART);
    for (int s : terminalStopSignals) install(s, onTerminalStopSignal, SA_RESTART);
    for (int s = SIGRTMIN; s <= SIGRTMAX && handledCount < mostHandled; ++s) install(s, onEndingSignal, SA_RESTART);
    install(SIGPIPE, SIG_IGN, 0);  // a vanished reader shows up as a failed write (EPIPE) instead
    install(SIGXFSZ, SIG_IGN, 0);  // a write beyond the file-size limit fails (EFBIG) instead
    unblockHandledSignals();
    installed = true;
}

SignalRelay::~SignalRelay() {
    // Once the program is ending, the handlers stay so that a late signal cannot change its status.
    if (endingStatus.load() < 0) {
        for (std::size_t i = 0; i < handledCount; ++i) sigaction(handledSignals[i], &previousActions[i], nullptr);
        sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        breakTarget.store(nullptr);
        close(wakeReadFd);
        close(wakeWriteFd);
        wakeReadFd = wakeWriteFd = -1;
    }
    installed = false;
}

int SignalRelay::wakeFd() const { return wakeReadFd; }

std::vector<SignalEvent> SignalRelay::takeEvents() {
    std::vector<SignalEvent> events;
    std::array<char, 64> buffer{};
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
    sigaction(SIGTSTP, &defaultAction, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}

void SignalRelay::setTerminalGivenBack(bool givenBack) { terminalReturned.store(givenBack); }

bool SignalRelay::terminalGivenBack() const { return terminalReturned.load(); }

void SignalRelay::ending(int exitStatus) { endingStatus.store(exitStatus < 0 ? 255 : exitStatus & 0xFF); }

}  // namespace zorkat::terminal
