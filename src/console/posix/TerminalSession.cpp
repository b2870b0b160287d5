#include "TerminalSession.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "CharsetProbe.h"
#include "PatientWrite.h"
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

KeyDecoderOptions keyOptionsFor(Charset charset, const LocaleCharset& locale, const std::optional<termios>& mode) {
    KeyDecoderOptions options;
    options.utf8 = charset == Charset::utf8;
    if (charset == Charset::singleByte) options.singleByte = locale.singleByte;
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

// What a signal that ends the program gives back: the input's mode, the give-back bytes, and the
// output's flags as the orderly end sets them back (NonBlockingOutput's own record).
GiveBackPlan giveBackPlanFor(int inputFd, const std::optional<termios>& mode, const NonBlockingOutput& output) {
    GiveBackPlan plan;
    plan.inputFd = inputFd;
    plan.inputMode = mode;
    plan.outputFd = output.fd();
    plan.bytes = giveBackWithPasteMarks;
    if (auto restore = output.flagsToRestore()) {
        plan.flagsFd = restore->fd;
        plan.flags = restore->flags;
    }
    return plan;
}

RenderStyle renderStyleFor(Charset charset, const LocaleCharset& locale) {
    return RenderStyle{charset, colourDepthOf(std::getenv("COLORTERM")), true,
                       charset == Charset::singleByte ? locale.singleByte : nullptr};
}

Charset charsetBy(TerminalSession::CharsetRule rule, const LocaleCharset& locale) {
    using Rule = TerminalSession::CharsetRule;
    if (rule == Rule::utf8) return Charset::utf8;
    if (rule == Rule::cp437) return Charset::cp437;
    return locale.charset;
}

}  // namespace

TerminalSession::TerminalSession(int inputFd, int outputFd, CharsetRule rule)
    : EdgeConsole(KeyDecoderOptions{}),
      inputFd_(withStandardDescriptorsReserved(inputFd)),
      outputFd_(outputFd),
      inputIsTerminal_(isatty(inputFd) == 1),
      outputIsTerminal_(isatty(outputFd) == 1),
      originalInputMode_(currentModeOf(inputFd, inputIsTerminal_)),
      locale_(charsetOfLocale()),
      charset_(charsetBy(rule, locale_)),
      output_(outputFd),
      renderer_(renderStyleFor(charset_, locale_), sizeOf(outputFd, outputIsTerminal_)),
      signals_(giveBackPlanFor(inputFd, originalInputMode_, output_), breakRequest()) {
    core().setKeyOptions(keyOptionsFor(charset_, locale_, originalInputMode_));
    core().setWindow(renderer_.window());
    takeTerminal();
    if (rule == CharsetRule::askTerminal && inputIsTerminal_ && outputIsTerminal_) askTerminalCharset();
}

TerminalSession::~TerminalSession() { close(); }  // here: the base cannot reach the edge's half

void TerminalSession::endingWith(int exitStatus) { signals_.ending(exitStatus); }

void TerminalSession::writeLastWords(std::string_view lastWords) {
    if (!lastWords.empty()) {
        send(forNormalScreen(lastWords));
        sendAllWithPatience();
    }
    output_.close();
}

bool TerminalSession::screenHeld() const { return !signals_.terminalGivenBack(); }

std::string TerminalSession::forNormalScreen(std::string_view text) const {
    termios mode{};
    if (!outputIsTerminal_ || tcgetattr(outputFd_, &mode) != 0) return std::string(text);
    if ((mode.c_oflag & OPOST) == 0 || (mode.c_oflag & ONLCR) == 0) return std::string(text);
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
    core().screenForgotten();
    send(takeOverWithPasteMarks);
}

// The probe's glyph and question go out on the alternate screen; keys typed meanwhile are kept
// for the keyboard queue. Signals wait for the key wait, which follows at once.
void TerminalSession::askTerminalCharset() {
    CharsetProbe probe;
    send(CharsetProbe::request);
    const Clock::time_point deadline = Clock::now() + CharsetProbe::patience;
    std::array<std::uint8_t, 4096> buffer{};
    while (!probe.answered() && !inputEnded_ && !outputBroken_ && !breakRequested()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds{0}) break;
        std::array<Watch, 1> input{{{inputFd_, false}}};
        if (!waitUntilReady(input, left)) break;
        if (input[0].ready) probe.receive(readTyped(buffer));
        flushBacklog();
    }
    send(CharsetProbe::erase);
    if (auto answer = probe.charset()) useCharset(*answer);
    // No answer yet (a slow link): the locale's choice holds for now, and a later answer still
    // decides (charsetAnswered).
    if (!probe.answered()) core().awaitCharsetAnswer(Clock::now() + CharsetProbe::latePatience);
    if (!probe.typedMeanwhile().empty()) core().receive(probe.typedMeanwhile(), Clock::now());
}

void TerminalSession::charsetAnswered(Charset charset) {
    // Code page 437 bytes sent to a UTF-8 terminal may have left the start of a character in its
    // decoder (libvterm keeps it across escape sequences and plain text): a whole character at
    // the home position ends it, and the repaint erases it.
    if (charset == Charset::utf8 && charset_ != Charset::utf8) send("\x1b[H\xc2\xa0");
    useCharset(charset);
}

void TerminalSession::useCharset(Charset charset) {
    // "Not UTF-8" from the terminal: which single-byte set is the locale's to say.
    if (charset == Charset::cp437 && locale_.charset == Charset::singleByte) charset = Charset::singleByte;
    if (charset == charset_) return;
    charset_ = charset;
    core().setKeyOptions(keyOptionsFor(charset_, locale_, originalInputMode_));
    renderer_ = FrameRenderer(renderStyleFor(charset_, locale_), sizeOf(outputFd_, outputIsTerminal_));
    core().screenForgotten();  // a picture already shown is painted again in the new glyphs
}

void TerminalSession::giveScreenBack() {
    send(giveBackWithPasteMarks);
    sendAllWithPatience();
    if (originalInputMode_) tcsetattr(inputFd_, TCSANOW, &*originalInputMode_);
    signals_.setTerminalGivenBack(true);
}

void TerminalSession::dropQueuedInput() {
    if (inputIsTerminal_) tcflush(inputFd_, TCIFLUSH);
}

void TerminalSession::paint(bool blinkShown) {
    if (!signals_.terminalGivenBack()) send(renderer_.render(core().frame(), core().cursor(), blinkShown));
}

void TerminalSession::ringBell() { send("\a"); }

void TerminalSession::waitFor(std::optional<Clock::time_point> wakeAt) {
    std::array<Watch, 3> watches{{{signals_.wakeFd(), false},
                                  {inputEnded_ ? -1 : inputFd_, false},
                                  {backlog_.empty() ? -1 : output_.fd(), true}}};
    std::optional<std::chrono::milliseconds> timeout;
    if (wakeAt) {
        timeout = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - Clock::now()),
                             std::chrono::milliseconds{0}, std::chrono::milliseconds{1000});
    }
    const bool waited = pendingEvents_.empty() ? waitUntilReady(watches, timeout) : true;
    if (!waited) {  // nothing left to wait on without spinning
        inputEnded_ = true;
        core().hangUp();
    }
    // Input first: handling a hang-up takes whatever is left without waiting, after which a
    // stale readiness would block.
    if (watches[1].ready) readInput();
    if (watches[0].ready || !pendingEvents_.empty()) handleSignalEvents();
    if (watches[2].ready) flushBacklog();
}

void TerminalSession::readInput() {
    std::array<std::uint8_t, 4096> buffer{};
    const std::span<const std::uint8_t> typed = readTyped(buffer);
    if (!typed.empty()) core().receive(typed, Clock::now());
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
        core().hangUp();
    }
    return {};
}

void TerminalSession::hangUp() {
    // Bounded: input that never ends (a stream on a pipe) cannot keep the program here.
    for (int reads = 0; reads < 256 && !inputEnded_; ++reads) {
        std::array<Watch, 1> input{{{inputFd_, false}}};
        if (!waitUntilReady(input, std::chrono::milliseconds{0}) || !input[0].ready) break;
        readInput();
    }
    core().hangUp();
}

void TerminalSession::handleSignalEvents() {
    std::vector<SignalEvent> events = std::move(pendingEvents_);
    pendingEvents_.clear();
    for (SignalEvent event : signals_.takeEvents()) events.push_back(event);
    for (SignalEvent event : events) {
        switch (event) {
            case SignalEvent::breakRaised: break;  // the handler raised it already; the wait loop sees it
            case SignalEvent::hungUp: hangUp(); break;
            case SignalEvent::resized: resized(); break;
            case SignalEvent::suspend: suspend(); break;
            case SignalEvent::resumed:
                resume();  // stopped from outside: the terminal may have been changed meanwhile
                break;
        }
    }
}

void TerminalSession::resized() {
    renderer_.resize(sizeOf(outputFd_, outputIsTerminal_));
    core().setWindow(renderer_.window());
    core().screenResized(Clock::now());
}

void TerminalSession::suspend() {
    backlog_.clear();  // a frame the terminal has not taken gives way; the whole screen comes back
    giveScreenBack();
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
    core().setWindow(renderer_.window());
    takeTerminal();
}

void TerminalSession::send(std::string_view bytes) {
    if (outputBroken_) return;
    if (backlog_.empty()) lastOutputProgress_ = Clock::now();
    backlog_.append(bytes);
    flushBacklog();
}

void TerminalSession::flushBacklog() { writeBacklog(std::chrono::milliseconds{0}); }

void TerminalSession::sendAllWithPatience() {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastOutputProgress_);
    writeBacklog(std::max(EdgeCore::outputPatience - waited, std::chrono::milliseconds{0}));
    backlog_.clear();  // a terminal that takes nothing: given up
    core().setOutputWaiting(false);
}

void TerminalSession::writeBacklog(std::chrono::milliseconds patience) {
    if (!backlog_.empty() && !outputBroken_) {
        const PatientWriteResult result = writeWhileTaken(output_.fd(), backlog_.data(), backlog_.size(), patience);
        if (result.sent > 0) lastOutputProgress_ = Clock::now();
        backlog_.erase(0, result.sent);
        if (result.broken) {
            // Nobody reads any more (EPIPE, EIO after a hang-up): the keys already typed are used,
            // then the program ends as on a hang-up.
            outputBroken_ = true;
            backlog_.clear();
            hangUp();
        }
    }
    core().setOutputWaiting(!backlog_.empty());
}

}  // namespace zorkat::terminal
