#include "EdgeConsole.h"

namespace zorkat::terminal {

EdgeConsole::EdgeConsole(KeyDecoderOptions keyOptions) : core_(keyOptions, breakRequest()) {}

std::optional<Key> EdgeConsole::waitForKey() {
    takeArrivedInput();
    return core_.waitForKey(*this);
}

void EdgeConsole::discardQueuedKeys() {
    dropQueuedInput();
    core_.discardQueuedKeys();
}

void EdgeConsole::present(const ScreenImage& cells, Cursor cursor) {
    core_.present(cells, cursor);  // painted at the next wait for a key, or by flush() or close()
}

void EdgeConsole::bell() {
    flush();
    ringBell();
}

void EdgeConsole::setIdleTimeout(std::chrono::seconds timeout) { core_.setIdleTimeout(timeout, Clock::now()); }

void EdgeConsole::flush() {
    if (auto blinkShown = core_.takeUnsentPaint(Clock::now())) paint(*blinkShown);
}

void EdgeConsole::finish(int exitStatus, std::string_view lastWords) {
    if (finished_) return;
    finished_ = true;
    endingWith(exitStatus);
    close();
    writeLastWords(lastWords);
}

void EdgeConsole::close() {
    if (!screenHeld()) return;
    // The core keeps back a blank frame, and one queued behind output that still waits.
    if (auto blinkShown = core_.takeLastPaint(Clock::now())) paint(*blinkShown);
    giveScreenBack();
}

}  // namespace zorkat::terminal
