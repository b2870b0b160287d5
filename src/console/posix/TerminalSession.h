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
#include "EdgeConsole.h"
#include "FrameRenderer.h"
#include "SignalRelay.h"
#include "TerminalTraits.h"

namespace zorkat::terminal {

class TerminalSession final : public EdgeConsole {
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

    // Here finish() writes the last words on the normal screen, and from then on a signal ends the
    // process at once with the exit status rather than another. The quit key and the break signals
    // raise the break request, which ends the wait for a key; the end of input, a hang-up and a
    // vanished output raise it too, once the keys received before are used.

private:
    // The edge's half (EdgePort, EdgeConsole).
    void paint(bool blinkShown) override;
    void ringBell() override;
    void waitFor(std::optional<Clock::time_point> wakeAt) override;
    void charsetAnswered(Charset charset) override;
    [[nodiscard]] bool screenHeld() const override;
    void giveScreenBack() override;
    void endingWith(int exitStatus) override;
    void writeLastWords(std::string_view lastWords) override;
    void dropQueuedInput() override;

    void takeTerminal();
    void askTerminalCharset();
    void useCharset(Charset charset);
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
