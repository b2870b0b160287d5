#pragma once
// The console edge of the platform the program is built for, on standard input and output: the
// POSIX terminal session, or the Windows console. One source file per platform defines
// openPlatformConsole(); nothing else in the entry point differs.
#include <memory>
#include <utility>

#include "Display.h"
#include "KeySource.h"

namespace zorkat {

class PlatformConsole : public KeySource, public Display {
public:
    // Gives the terminal or console back; later frames are no longer shown.
    virtual void close() = 0;
};

std::unique_ptr<PlatformConsole> openPlatformConsole();

// A platform's edge, seen through PlatformConsole.
template <typename Edge>
class PlatformConsoleOf final : public PlatformConsole {
public:
    template <typename... Arguments>
    explicit PlatformConsoleOf(Arguments&&... arguments) : edge_(std::forward<Arguments>(arguments)...) {}

    std::optional<Key> waitForKey() override { return edge_.waitForKey(); }
    void discardQueuedKeys() override { edge_.discardQueuedKeys(); }
    [[nodiscard]] bool breakRequested() const override { return edge_.breakRequested(); }
    void present(const ScreenImage& cells, Cursor cursor) override { edge_.present(cells, cursor); }
    void bell() override { edge_.bell(); }
    void close() override { edge_.close(); }

private:
    Edge edge_;
};

}  // namespace zorkat
