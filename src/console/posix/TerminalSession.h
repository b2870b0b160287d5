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
#include "TerminalTraits.h"

namespace zorkat::terminal {

class TerminalSession final : public KeySource, public Display, private EdgePort {
public:
    using Clock = std::chrono::steady_clock;

    // Where the character set of glyphs sent and text typed comes from. askTerminal: a terminal is
    // asked whether it decodes UTF-8 before the first picture; with no answer in time, or on pipes,
    // the locale decides, and so it does between the single-byte sets when the answer is "not
    // UTF-8" (code page 437 unless the locale names another single-byte set). locale: the locale
    // alone. utf8, cp437: as said, whatever the locale says.
    enum class CharsetRule { askTerminal, locale, utf8, cp437 };
    TerminalSession(int inputFd, int outputFd, CharsetRule rule);
    ~TerminalSession() override;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Ends the wait for a key as a hang-up would after `timeout` without input; the bell rings
    // IdleTimer::warning before.
    void setIdleTimeout(std::chrono::seconds timeout);
    // The program ends with `exitStatus`: gives the terminal back, then writes `lastWords` (lines
    // ending CR LF, e.g. a runtime error's line) on the normal screen. From now on a signal ends
    // the process at once with that status rather than another.
    void finish(int exitStatus, std::string_view lastWords = {});
    // Gives the terminal back; later frames are no longer shown. Safe to call more than once.
    void close();

    // The quit key and the break signals raise the break request, which ends the wait. The end of
    // input, a hang-up and a vanished output raise it too, once the keys received before are used.
    std::optional<Key> waitForKey() override;
    void discardQueuedKeys() override;
    void present(const ScreenImage& cells, Cursor cursor) override;
    void bell() override;

private:
    // The edge's half of the key wait (EdgePort).
    void paint(bool blinkShown) override;
    void ringBell() override;
    void waitFor(std::optional<Clock::time_point> wakeAt) override;
    void charsetAnswered(Charset charset) override;

    void takeTerminal();
    void askTerminalCharset();
    void useCharset(Charset charset);
    void giveTerminalBack();
    void handleSignalEvents();
    void suspend();
    void resume();  // takes the terminal again after a stop and repaints
    void resized();
    void readInput();
    // Reads what has been typed into `buffer`; empty when nothing came or the input has ended.
    std::span<const std::uint8_t> readTyped(std::span<std::uint8_t> buffer);
    // Takes every byte already typed without waiting, then tells the core the input is over.
    void hangUp();
    // `text` as it must be written once the terminal is given back: a terminal that turns LF into
    // CR LF itself gets bare LFs, so the wire carries CR LF.
    [[nodiscard]] std::string forNormalScreen(std::string_view text) const;

    // Output goes through the backlog: what the terminal has not taken yet waits there, and the
    // key wait hands it on as room comes, so a terminal that stops reading never holds the program.
    void send(std::string_view bytes);
    void flushBacklog();
    // Waits until the backlog is gone, or until the terminal has taken nothing for
    // EdgeCore::outputPatience; then drops what is left.
    void sendAllWithPatience();
    // Writes what the terminal takes, waiting up to `patience` for it to take more.
    void writeBacklog(std::chrono::milliseconds patience);

    int inputFd_;
    int outputFd_;
    bool inputIsTerminal_;
    bool outputIsTerminal_;
    std::optional<termios> originalInputMode_;
    LocaleCharset locale_;  // read at start-up: later the locale's files may be out of reach
    Charset charset_;
    NonBlockingOutput output_;
    EdgeCore core_;
    FrameRenderer renderer_;
    SignalRelay signals_;
    std::vector<SignalEvent> pendingEvents_;  // taken during a stop, handled by the key wait
    std::string backlog_;
    Clock::time_point lastOutputProgress_{};
    bool inputEnded_ = false;
    bool outputBroken_ = false;
    bool tookOverBefore_ = false;
    // Bytes typed before the first take-over, which the terminal's line settings have already
    // turned CR into LF: their LFs are Enter.
    std::size_t cookedBytesLeft_ = 0;
};

}  // namespace zorkat::terminal
