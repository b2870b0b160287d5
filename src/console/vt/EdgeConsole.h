#pragma once
// The keyboard and screen of every console edge, written once over the edge core: the key wait,
// the frame presented, the bell after what was written, the queue dropped, and the end (the last
// frame, then the screen given back, then the last words). Each edge (the POSIX terminal, the
// Windows console, the web page) supplies only its own half: paint, ring and wait (EdgePort), and
// what taking input, giving the screen back and ending mean there. No I/O of its own.
#include <chrono>
#include <optional>
#include <string_view>

#include "Display.h"
#include "EdgeCore.h"
#include "KeySource.h"

namespace zorkat::terminal {

class EdgeConsole : public KeySource, public Display, private EdgePort {
public:
    using Clock = std::chrono::steady_clock;

    std::optional<Key> waitForKey() override;
    // Drops what the edge has queued below the core (dropQueuedInput), then the core's keys.
    void discardQueuedKeys() override;
    void present(const ScreenImage& cells, Cursor cursor) override;
    // What was presented before the bell shows first.
    void bell() override;

    // Ends the wait for a key as a hang-up would after `timeout` without input; the bell rings
    // IdleTimer::warning before.
    void setIdleTimeout(std::chrono::seconds timeout);
    // Paints the frame presented last if it has not gone out yet (and no earlier output waits).
    void flush();
    // The program ends with `exitStatus`: the edge hears the status first (from now on a signal or
    // control event ends the process with it), then the screen is given back (close()), then
    // `lastWords` (lines ending CR LF) are written after it. Only the first call counts.
    void finish(int exitStatus, std::string_view lastWords = {});
    // Gives the screen back; later frames are no longer shown. The last frame goes out first ("^C"
    // after a break), unless it is blank (giving the screen back erases it anyway) or output
    // written before it still waits for the reader: then it gives way, and the give-back follows
    // that output. Safe to call more than once.
    void close();

protected:
    explicit EdgeConsole(KeyDecoderOptions keyOptions);

    EdgeCore& core() { return core_; }
    [[nodiscard]] const EdgeCore& core() const { return core_; }

    // --- the edge's own half, besides EdgePort's paint, ring and wait ---
    // Whether the screen is the program's now (taken, and not given back).
    [[nodiscard]] virtual bool screenHeld() const = 0;
    // Restores the screen and the input as they were found; output written before goes first.
    virtual void giveScreenBack() = 0;
    // The program's exit status is decided.
    virtual void endingWith(int exitStatus) = 0;
    // After the give-back: writes `lastWords` (maybe empty), and ends the edge's output.
    virtual void writeLastWords(std::string_view lastWords) = 0;
    // Input that has arrived but is not in the core yet goes there before a wait.
    virtual void takeArrivedInput() {}
    // Drops input queued below the core.
    virtual void dropQueuedInput() {}

private:
    EdgeCore core_;
    bool finished_ = false;
};

}  // namespace zorkat::terminal
