#include "TerminalSession.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "TerminalModes.h"
#include "TerminalTraits.h"
#include "TextAttribute.h"

namespace zorkat::terminal {

namespace {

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

}  // namespace

TerminalSession::TerminalSession(int inputFd, int outputFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      inputIsTerminal_(isatty(inputFd) == 1),
      outputIsTerminal_(isatty(outputFd) == 1),
      originalInputMode_(currentModeOf(inputFd, inputIsTerminal_)),
      renderer_(RenderStyle{charsetOfLocale(), colourDepthOf(std::getenv("COLORTERM"))},
                sizeOf(outputFd, outputIsTerminal_)),
      keys_(keyOptionsFor(charsetOfLocale(), originalInputMode_)),
      signals_(inputFd, outputFd, giveBackSequence, originalInputMode_, breakRequest()) {
    takeTerminal();
}

TerminalSession::~TerminalSession() { close(); }

void TerminalSession::close() {
    if (!open_) return;
    if (renderer_.hasUnsentFrame()) repaint();  // the last frame goes out before the terminal is given back
    giveTerminalBack();
    open_ = false;
}

void TerminalSession::takeTerminal() {
    if (originalInputMode_) {
        const termios raw = rawModeOf(*originalInputMode_);
        tcsetattr(inputFd_, TCSANOW, &raw);  // TCSANOW: keys typed ahead stay queued
        int queued = 0;
        const tcflag_t in = originalInputMode_->c_iflag;
        const bool crBecameLf = (in & ICRNL) != 0 && (in & (IGNCR | INLCR)) == 0;
        if (crBecameLf && ioctl(inputFd_, FIONREAD, &queued) == 0 && queued > 0) {
            cookedBytesLeft_ = static_cast<std::size_t>(queued);
        }
    }
    write(takeOverSequence);
    renderer_.forgetScreen();
}

void TerminalSession::giveTerminalBack() {
    write(giveBackSequence);
    if (originalInputMode_) tcsetattr(inputFd_, TCSANOW, &*originalInputMode_);
}

std::optional<Key> TerminalSession::waitForKey() {
    for (;;) {
        if (breakRequested()) return std::nullopt;
        if (auto key = keys_.takeKey()) return key;
        if (inputEnded_) {
            keys_.endBurst();
            if (auto key = keys_.takeKey()) return key;
            // The terminal or the connection is gone: end as a break would.
            breakRequest().raise();
            return std::nullopt;
        }
        // Keys typed ahead are taken without showing the frames between them; the screen is
        // brought up to date before any real wait.
        if (renderer_.hasUnsentFrame()) repaint();
        waitForEvent();
    }
}

void TerminalSession::discardQueuedKeys() {
    keys_.discardAll();
    if (inputIsTerminal_) tcflush(inputFd_, TCIFLUSH);
}

void TerminalSession::present(const ScreenImage& cells, Cursor cursor) {
    renderer_.setFrame(cells, cursor);  // sent before the next wait for a key, or at the end
}

void TerminalSession::bell() {
    if (renderer_.hasUnsentFrame()) repaint();  // what was written before the bell shows first
    write("\a");
}

void TerminalSession::repaint() {
    if (!open_) return;
    write(renderer_.render(blinkShownAt(Clock::now())));
}

bool TerminalSession::blinkShownAt(Clock::time_point when) const {
    return ((when - blinkEpoch_) / blinkHalfPeriod) % 2 == 0;
}

int TerminalSession::pollTimeoutAt(Clock::time_point now) const {
    std::optional<Clock::time_point> deadline;
    auto consider = [&deadline](Clock::time_point t) { deadline = deadline ? std::min(*deadline, t) : t; };
    if (keys_.hasUnfinishedSequence()) consider(lastInputAt_ + escapeDelay);
    if (renderer_.hasBlinkingGlyph() && !renderer_.tooSmall()) {
        consider(blinkEpoch_ + ((now - blinkEpoch_) / blinkHalfPeriod + 1) * blinkHalfPeriod);
    }
    if (!deadline) return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
    return static_cast<int>(std::clamp<decltype(wait)>(wait, 0, 1000));
}

void TerminalSession::waitForEvent() {
    std::array<pollfd, 2> fds{{{signals_.wakeFd(), POLLIN, 0}, {inputFd_, POLLIN, 0}}};
    const nfds_t watched = inputEnded_ ? 1 : 2;
    const int ready = poll(fds.data(), watched, pollTimeoutAt(Clock::now()));
    if (ready < 0 && errno != EINTR) inputEnded_ = true;  // nothing left to wait on without spinning
    if (fds[0].revents != 0) handleSignalEvents();
    if (watched == 2 && fds[1].revents != 0) readInput();

    if (keys_.hasUnfinishedSequence() && Clock::now() - lastInputAt_ >= escapeDelay) keys_.endBurst();
    // A new blink phase is shown at once; a key alone changes nothing until the console presents.
    if (renderer_.hasBlinkingGlyph() && blinkShownAt(Clock::now()) != renderer_.renderedBlinkShown()) repaint();
}

void TerminalSession::readInput() {
    std::array<std::uint8_t, 4096> buffer{};
    const ssize_t n = read(inputFd_, buffer.data(), buffer.size());
    if (n > 0) {
        const std::size_t cooked = std::min(cookedBytesLeft_, static_cast<std::size_t>(n));
        std::replace(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(cooked), std::uint8_t{10},
                     std::uint8_t{13});
        cookedBytesLeft_ -= cooked;
        keys_.receive(std::span(buffer.data(), static_cast<std::size_t>(n)));
        lastInputAt_ = Clock::now();
        if (keys_.takeBreak()) breakRequest().raise();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputEnded_ = true;  // end of file, or EIO once the terminal has hung up
    }
}

void TerminalSession::handleSignalEvents() {
    for (SignalEvent event : signals_.takeEvents()) {
        switch (event) {
            case SignalEvent::breakRaised: break;  // the handler raised it already; the wait loop will see it
            case SignalEvent::resized:
                renderer_.resize(sizeOf(outputFd_, outputIsTerminal_));
                repaint();
                break;
            case SignalEvent::suspend:
                giveTerminalBack();
                signals_.stopProcess();
                // Back here once continued, or at once where no shell can continue us (an orphaned
                // process group is not stopped).
                resume();
                break;
            case SignalEvent::resumed:
                resume();  // the terminal may have been changed while we were stopped
                break;
        }
    }
}

void TerminalSession::resume() {
    takeTerminal();
    renderer_.resize(sizeOf(outputFd_, outputIsTerminal_));
    repaint();
}

void TerminalSession::write(std::string_view bytes) {
    while (!bytes.empty() && !outputBroken_) {
        const ssize_t n = ::write(outputFd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{outputFd_, POLLOUT, 0};
            poll(&out, 1, -1);
        } else if (n < 0 && errno != EINTR) {
            outputBroken_ = true;  // the terminal is gone; the input side will notice too
        }
    }
}

}  // namespace zorkat::terminal
