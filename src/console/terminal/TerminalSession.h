#pragma once
// The console's keyboard and screen on a real terminal (or on plain pipes and files). While it
// lives it owns the terminal: raw input, the alternate screen, the signal handlers. close() (or
// the destructor) gives everything back exactly as it was found.
#include <termios.h>
#include <chrono>
#include <optional>
#include <string_view>

#include "Display.h"
#include "FrameRenderer.h"
#include "KeySource.h"
#include "SignalRelay.h"
#include "TypedKeys.h"

namespace zorkat::terminal {

class TerminalSession final : public KeySource, public Display {
public:
    using Clock = std::chrono::steady_clock;
    // A lone Esc is the Esc key once this long has passed without the rest of a sequence.
    static constexpr std::chrono::milliseconds escapeDelay{50};
    // Blinking glyphs are shown, then hidden, for this long each: 16 frames of the PC's 70 Hz.
    static constexpr std::chrono::milliseconds blinkHalfPeriod{229};

    TerminalSession(int inputFd, int outputFd);
    ~TerminalSession() override;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Gives the terminal back; later frames are no longer shown. Safe to call more than once.
    void close();

    // The quit key, the break signals and the end of input raise the break request.
    std::optional<Key> waitForKey() override;
    void discardQueuedKeys() override;
    void present(const ScreenImage& cells, Cursor cursor) override;
    void bell() override;

private:
    void takeTerminal();
    void giveTerminalBack();
    void waitForEvent();
    void handleSignalEvents();
    void resume();  // takes the terminal again after a stop and repaints
    void readInput();
    void repaint();
    void write(std::string_view bytes);
    [[nodiscard]] TerminalSize querySize() const;
    [[nodiscard]] bool blinkShownAt(Clock::time_point when) const;
    [[nodiscard]] int pollTimeoutAt(Clock::time_point now) const;

    int inputFd_;
    int outputFd_;
    bool inputIsTerminal_;
    bool outputIsTerminal_;
    std::optional<termios> originalInputMode_;
    FrameRenderer renderer_;
    TypedKeys keys_;
    SignalRelay signals_;
    bool open_ = true;
    bool inputEnded_ = false;
    bool outputBroken_ = false;
    // Bytes typed before raw mode was set, which the terminal's line settings have already turned
    // CR into LF: their LFs are Enter.
    std::size_t cookedBytesLeft_ = 0;
    Clock::time_point lastInputAt_{};
    Clock::time_point blinkEpoch_ = Clock::now();
};

}  // namespace zorkat::terminal
