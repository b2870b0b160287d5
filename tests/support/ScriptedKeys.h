#pragma once
// Test doubles for the console's seams: a keyboard fed from a script, and a display that remembers
// what it was shown.
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Console.h"
#include "Display.h"
#include "KeySource.h"

namespace zorkat::testing {

// Thrown when the console waits for a key after the script has run out, so a test that expects
// more input than it gave fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

class ScriptedKeys final : public KeySource {
public:
    ScriptedKeys() = default;
    // Each byte of `text` becomes one key with that character code.
    explicit ScriptedKeys(std::string_view text) { type(text); }

    ScriptedKeys& type(std::string_view text);
    ScriptedKeys& press(std::uint8_t character, std::uint8_t scan = 0, KeyMark mark = KeyMark::none);
    ScriptedKeys& extended(std::uint8_t scan) { return press(0, scan); }
    ScriptedKeys& enter() { return press(13); }
    // `text` as a terminal with bracketed paste delivers a paste: between its two marks.
    ScriptedKeys& paste(std::string_view text);

    // Raises the break request when the console has taken `keysBefore` more keys (0: at the next
    // wait), as Ctrl-Break pressed at that point would.
    void breakAfter(std::size_t keysBefore);

    std::optional<Key> waitForKey() override;
    void discardQueuedKeys() override { queue_.clear(); }

    [[nodiscard]] std::size_t remaining() const { return queue_.size(); }
    [[nodiscard]] std::size_t taken() const { return taken_; }

private:
    std::deque<Key> queue_;
    std::size_t taken_ = 0;
    std::optional<std::size_t> breakAt_;
};

class RecordingDisplay final : public Display {
public:
    void present(const ScreenImage& cells, Cursor cursor) override {
        last = cells;
        lastCursor = cursor;
        ++frames;
        if (keepHistory) history.push_back({cells, cursor});
    }
    void bell() override { ++bells; }

    struct Frame {
        ScreenImage cells;
        Cursor cursor;
    };

    ScreenImage last{};
    Cursor lastCursor{};
    int frames = 0;
    int bells = 0;
    bool keepHistory = false;  // every frame, in order: one per wait for a key
    std::vector<Frame> history;
};

// A console on a scripted keyboard and a recording display, for tests that drive it by keys.
struct ConsoleRig {
    explicit ConsoleRig(std::string_view script = {}, TextAttribute initial = 0x07)
        : keys(script), console(keys, display, initial) {}
    ScriptedKeys keys;
    RecordingDisplay display;
    Console console;

    // The text of `length` cells from (column, row), characters only.
    [[nodiscard]] std::string textAt(int column, int row, int length) const;
    // The whole row, trailing blanks removed.
    [[nodiscard]] std::string rowText(int row) const;
};

// How a piece of the program ended: nothing when it returned, else the stop's status and the
// text it leaves for standard output.
struct StopOutcome {
    int status;
    std::string stdoutText;
};

template <typename Action>
std::optional<StopOutcome> stopOf(Action&& action) {
    try {
        action();
    } catch (const ProgramStop& stop) {
        return StopOutcome{stop.exitStatus(), stop.stdoutText()};
    }
    return std::nullopt;
}

}  // namespace zorkat::testing
