#include "TerminalSession.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "CharsetProbe.h"
#include "ReadyWait.h"
#include "TerminalModes.h"
#include "TerminalTraits.h"
#include "TextAttribute.h"

namespace zorkat::terminal {

namespace {

// Runs before any other member is set up, so that nothing the session opens lands on 0, 1 or 2.
int withStandardDescriptorsReserved(int fd) {
    reserveStandardDescriptors();
    return fd;
}

std::optional<termios> currentModeOf(int fd, bool isTerminal) {
    termios mode{};
    if (!isTerminal || tcgetattr(fd, &mode) != 0) return std::nullopt;
    return mode;
}

KeyDecoderOptions keyOptionsFor(Charset charset, const std::optional<termios>& mode) {
    KeyDecoderOptions options;
    options.utf8 = charset == Charset::utf8;
    // The terminal's own quit key (Ctrl-\ unless set otherwise) stands for Ctrl-Break.
    if (mode && mode->c_cc[VQUIT] != _POSIX_VDISABLE) options.quitByte = mode->c_cc[VQUIT];
    return options;
}

TerminalSize sizeOf(int fd, bool isTerminal) {
    winsize size{};
    if (isTerminal && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        return {size.ws_col, size.ws_row};
    }
    return {};
}

GiveBackPlan giveBackPlanFor(int inputFd, const std::optional<termios>& mode, int outputFd, int originalOutputFd) {
    GiveBackPlan plan;
    plan.inputFd = inputFd;
    plan.inputMode = mode;
    plan.outputFd = outputFd;
    plan.bytes = giveBackWithPasteMarks;
    if (outputFd == originalOutputFd) {  // the output's own description was set non-blocking
        const int flags = fcntl(outputFd, F_GETFL);
        if (flags != -1) {
            plan.flagsFd = outputFd;
            plan.flags = flags & ~O_NONBLOCK;
        }
    }
    return plan;
}

}  // namespace

TerminalSession::TerminalSession(int inputFd, int outputFd, std::optional<Charset> charset)
    : inputFd_(withStandardDescriptorsReserved(inputFd)),
      outputFd_(outputFd),
      inputIsTerminal_(isatty(inputFd) == 1),
      outputIsTerminal_(isatty(outputFd) == 1),
      originalInputMode_(currentModeOf(inputFd, inputIsTerminal_)),
      charset_(charset.value_or(charsetOfLocale())),
      output_(outputFd),
      core_(keyOptionsFor(charset_, originalInputMode_), breakRequest()),
      renderer_(RenderStyle{charset_, colourDepthOf(std::getenv("COLORTERM"))}, sizeOf(outputFd, outputIsTerminal_)),
      signals_(giveBackPlanFor(inputFd, originalInputMode_, output_.fd(), outputFd), breakRequest()) {
    core_.setFrameShown(!renderer_.tooSmall());
    takeTerminal();
    if (!charset && inputIsTerminal_ && outputIsTerminal_) askTerminalCharset();
}

TerminalSession::~TerminalSession() { close(); }

void TerminalSession::setIdleTimeout(std::chrono::seconds timeout) { core_.setIdleTimeout(timeout, Clock::now()); }

void TerminalSession::finish(int exitStatus) {
    signals_.ending(exitStatus);
    close();
}

void TerminalSession::close() {
    if (!open_) return;
    // The last frame goes out first ("^C" after a break), unless it is blank: giving the terminal
    // back erases the screen anyway. Both wait for a terminal that does not read only so long.
    const Clock::time_point deadline = Clock::now() + giveBackPatience;
    if (auto blinkShown = core_.takeLastPaint(Clock::now())) {
        write(renderer_.render(core_.frame(), core_.cursor(), *blinkShown), deadline);
    }
    giveTerminalBack(deadline);
    open_ = false;
    output_.close();
}

std::string TerminalSession::forNormalScreen(std::string text) const {
    termios mode{};
    if (!outputIsTerminal_ || tcgetattr(outputFd_, &mode) != 0) return text;
    if ((mode.c_oflag & OPOST) == 0 || (mode.c_oflag & ONLCR) == 0) return text;
    std::string bare;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        bare.push_back(text[i]);
    }
    return bare;
}

void TerminalSession::takeTerminal() {
    if (originalInputMode_) {
        const termios raw = rawModeOf(*originalInputMode_);
        tcsetattr(inputFd_, TCSANOW, &raw);  // TCSANOW: keys typed ahead stay queued
        const tcflag_t in = originalInputMode_->c_iflag;
        const bool crBecameLf = (in & ICRNL) != 0 && (in & (IGNCR | INLCR)) == 0;
        int queued = 0;
        if (!tookOverBefore_ && crBecameLf && ioctl(inputFd_, FIONREAD, &queued) == 0 && queued > 0) {
            cookedBytesLeft_ = static_cast<std::size_t>(queued);
        }
    }
    tookOverBefore_ = true;
    signals_.setTerminalGivenBack(false);
    renderer_.forgetScreen();
    core_.screenForgotten();
    write(takeOverWithPasteMarks, Clock::now() + giveBackPatience);
}

// The probe's glyph and question go out on the alternate screen; keys typed meanwhile are kept
// for the keyboard queue. Signals wait for the key wait, which follows at once.
void TerminalSession::askTerminalCharset() {
    CharsetProbe probe;
    write(CharsetProbe::request, Clock::now() + giveBackPatience);
    const Clock::time_point deadline = Clock::now() + CharsetProbe::patience;
    std::array<std::uint8_t, 4096> buffer{};
    while (!probe.answered() && !inputEnded_ && !outputBroken_ && !breakRequested()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds{0}) break;
        std::array<Watch, 1> input{{{inputFd_, false}}};
        if (!waitUntilReady(input, left)) break;
        if (input[0].ready) probe.receive(readTyped(buffer));
    }
    write(CharsetProbe::erase, Clock::now() + giveBackPatience);
    if (auto answer = probe.charset()) useCharset(*answer);
    if (!probe.typedMeanwhile().empty()) core_.receive(probe.typedMeanwhile(), Clock::now());
}

void TerminalSession::useCharset(Charset charset) {
    if (charset == charset_) return;
    charset_ = charset;
    core_.setKeyOptions(keyOptionsFor(charset_, originalInputMode_));
    renderer_ = FrameRenderer(RenderStyle{charset_, colourDepthOf(std::getenv("COLORTERM"))},
                              sizeOf(outputFd_, outputIsTerminal_));
}

void TerminalSession::giveTerminalBack(Clock::time_point deadline) {
    write(giveBackWithPasteMarks, deadline);
    if (originalInputMode_) tcsetattr(inputFd_, TCSANOW, &*originalInputMode_);
    signals_.setTerminalGivenBack(true);
}

std::optional<Key> TerminalSession::waitForKey() { return core_.waitForKey(*this); }

void TerminalSession::discardQueuedKeys() {
    core_.discardQueuedKeys();
    if (inputIsTerminal_) tcflush(inputFd_, TCIFLUSH);
}

void TerminalSession::present(const ScreenImage& cells, Cursor cursor) {
    core_.present(cells, cursor);  // sent before the next wait for a key
}

void TerminalSession::bell() {
    // What was written before the bell shows first.
    if (auto blinkShown = core_.takeUnsentPaint(Clock::now())) paint(*blinkShown);
    ringBell();
}

void TerminalSession::paint(bool blinkShown) {
    if (open_) write(renderer_.render(core_.frame(), core_.cursor(), blinkShown));
}

void TerminalSession::ringBell() { write("\a"); }

void TerminalSession::waitFor(std::optional<Clock::time_point> wakeAt) {
    std::array<Watch, 2> watches{{{signals_.wakeFd(), false}, {inputEnded_ ? -1 : inputFd_, false}}};
    std::optional<std::chrono::milliseconds> timeout;
    if (wakeAt) {
        timeout = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - Clock::now()),
                             std::chrono::milliseconds{0}, std::chrono::milliseconds{1000});
    }
    const bool waited = pendingEvents_.empty() ? waitUntilReady(watches, timeout) : true;
    if (!waited) {  // nothing left to wait on without spinning
        inputEnded_ = true;
        core_.hangUp();
    }
    if (watches[0].ready || !pendingEvents_.empty()) handleSignalEvents();
    if (watches[1].ready) readInput();
}

void TerminalSession::readInput() {
    std::array<std::uint8_t, 4096> buffer{};
    const std::span<const std::uint8_t> typed = readTyped(buffer);
    if (!typed.empty()) core_.receive(typed, Clock::now());
}

std::span<const std::uint8_t> TerminalSession::readTyped(std::span<std::uint8_t> buffer) {
    const ssize_t n = read(inputFd_, buffer.data(), buffer.size());
    if (n > 0) {
        const std::size_t cooked = std::min(cookedBytesLeft_, static_cast<std::size_t>(n));
        std::replace(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(cooked), std::uint8_t{10},
                     std::uint8_t{13});
        cookedBytesLeft_ -= cooked;
        return buffer.first(static_cast<std::size_t>(n));
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputEnded_ = true;  // end of file, or EIO once the terminal has hung up
        core_.hangUp();
    }
    return {};
}

void TerminalSession::handleSignalEvents() {
    std::vector<SignalEvent> events = std::move(pendingEvents_);
    pendingEvents_.clear();
    for (SignalEvent event : signals_.takeEvents()) events.push_back(event);
    for (SignalEvent event : events) {
        switch (event) {
            case SignalEvent::breakRaised: break;  // the handler raised it already; the wait loop sees it
            case SignalEvent::resized:
                renderer_.resize(sizeOf(outputFd_, outputIsTerminal_));
                core_.setFrameShown(!renderer_.tooSmall());
                core_.screenForgotten();
                break;
            case SignalEvent::suspend: suspend(); break;
            case SignalEvent::resumed:
                resume();  // stopped from outside: the terminal may have been changed meanwhile
                break;
        }
    }
}

void TerminalSession::suspend() {
    giveTerminalBack(Clock::now() + giveBackPatience);
    signals_.stopProcess();
    // Back here once continued, or at once where no shell can continue us (an orphaned process
    // group is not stopped). The continuation's own event is this resume: it is not done twice.
    for (SignalEvent event : signals_.takeEvents()) {
        if (event != SignalEvent::resumed) pendingEvents_.push_back(event);
    }
    resume();
}

void TerminalSession::resume() {
    renderer_.resize(sizeOf(outputFd_, outputIsTerminal_));
    core_.setFrameShown(!renderer_.tooSmall());
    takeTerminal();
}

void TerminalSession::write(std::string_view bytes, Deadline deadline) {
    while (!bytes.empty() && !outputBroken_) {
        const ssize_t n = ::write(output_.fd(), bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The terminal does not read: a frame waits for it until a break, anything else
            // until its deadline.
            if (deadline ? Clock::now() >= *deadline : breakRequested()) return;
            waitForOutputRoom(deadline);
        } else if (n < 0 && errno != EINTR) {
            // Nobody reads any more (EPIPE, EIO after a hang-up): end as on a hang-up.
            outputBroken_ = true;
            breakRequest().raise();
        }
    }
}

void TerminalSession::waitForOutputRoom(Deadline deadline) {
    // Keys and signals are still taken while the terminal does not read, so that the break key,
    // a break signal or a hang-up ends the wait.
    std::array<Watch, 3> watches{
        {{output_.fd(), true}, {signals_.wakeFd(), false}, {inputEnded_ ? -1 : inputFd_, false}}};
    std::optional<std::chrono::milliseconds> timeout;
    if (deadline) {
        timeout = std::max(std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()),
                           std::chrono::milliseconds{0});
    }
    if (!waitUntilReady(watches, timeout)) {
        outputBroken_ = true;
        return;
    }
    if (watches[1].ready) {
        for (SignalEvent event : signals_.takeEvents()) pendingEvents_.push_back(event);
    }
    if (watches[2].ready) readInput();
}

}  // namespace zorkat::terminal
