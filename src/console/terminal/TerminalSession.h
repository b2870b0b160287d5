#pragma once
// The console's keyboard and screen on a real terminal (or on plain pipes and files). While it
// lives it owns the terminal: raw input, the alternate screen, the signal handlers. finish() (or
// the destructor) gives everything back exactly as it was found.
#include <termios.h>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Descriptors.h"
#include "Display.h"
#include "EdgeCore.h"
#include "FrameRenderer.h"
#include "KeySource.h"
#include "SignalRelay.h"

namespace zorkat::terminal {

class TerminalSession final : public KeySource, public Display, private EdgePort {
public:
    using Clock = std::chrono::steady_clock;
    // How long the terminal is given to take the give-back bytes when it does not read.
    static constexpr std::chrono::milliseconds giveBackPatience{500};

    // Glyphs go out, and typed text is read, in `charset` whatever the locale says. Without one, a
    // terminal is asked which it decodes before the first picture; with no answer in time, or on
    // pipes, the locale decides.
    TerminalSession(int inputFd, int outputFd, std::optional<Charset> charset);
    ~TerminalSession() override;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Ends the wait for a key as a hang-up would after `timeout` without input; the bell rings
    // IdleTimer::warning before.
    void setIdleTimeout(std::chrono::seconds timeout);
    // The program ends with `exitStatus`: gives the terminal back, and from now on a signal ends
    // the process at once with that status rather than another.
    void finish(int exitStatus);
    // Gives the terminal back; later frames are no longer shown. Safe to call more than once.
    void close();
    // `text` (lines ending CR LF) as it must be written to the output once the terminal is given
    // back: a terminal that turns LF into CR LF itself gets bare LFs, so the wire carries CR LF.
    [[nodiscard]] std::string forNormalScreen(std::string text) const;

    // The quit key, the break signals, the end of input and a vanished output raise the break
    // request, which ends the wait.
    std::optional<Key> waitForKey() override;
    void discardQueuedKeys() override;
    void present(const ScreenImage& cells, Cursor cursor) override;
    void bell() override;

private:
    using Deadline = std::optional<Clock::time_point>;

    // The edge's half of the key wait (EdgePort).
    void paint(bool blinkShown) override;
    void ringBell() override;
    void waitFor(std::optional<Clock::time_point> wakeAt) override;

    void takeTerminal();
    void askTerminalCharset();
    void useCharset(Charset charset);
    void giveTerminalBack(Clock::time_point deadline);
    void handleSignalEvents();
    void suspend();
    void resume();  // takes the terminal again after a stop and repaints
    void readInput();
    // Reads what has been typed into `buffer`; empty when nothing came or the input has ended.
    std::span<const std::uint8_t> readTyped(std::span<std::uint8_t> buffer);
    // Writes `bytes`, waiting for a terminal that does not read until `deadline`, or for a frame (no
    // deadline) until a break request; either is dropped once nobody reads the output at all.
    void write(std::string_view bytes, Deadline deadline = std::nullopt);
    void waitForOutputRoom(Deadline deadline);

    int inputFd_;
    int outputFd_;
    bool inputIsTerminal_;
    bool outputIsTerminal_;
    std::optional<termios> originalInputMode_;
    Charset charset_;
    NonBlockingOutput output_;
    EdgeCore core_;
    FrameRenderer renderer_;
    SignalRelay signals_;
    std::vector<SignalEvent> pendingEvents_;  // taken while waiting to write, handled by the key wait
    bool open_ = true;
    bool inputEnded_ = false;  // nothing more to read: the core knows it as a hang-up
    bool outputBroken_ = false;
    bool tookOverBefore_ = false;
    // Bytes typed before the first take-over, which the terminal's line settings have already
    // turned CR into LF: their LFs are Enter.
    std::size_t cookedBytesLeft_ = 0;
};

}  // namespace zorkat::terminal
