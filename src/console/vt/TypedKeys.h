#pragma once
// The keyboard queue of a terminal: bytes go in as they arrive, keys come out in typing order.
// A sequence split across reads waits here for its rest; the rest of an overlong one is dropped as
// it comes, so the queue never holds more than the longest key sequence.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "Key.h"
#include "KeyDecoder.h"

namespace zorkat::terminal {

class TypedKeys {
public:
    explicit TypedKeys(KeyDecoderOptions options) : options_(options) {}
    // How bytes received from now on are read (the terminal's character set became known).
    void setOptions(KeyDecoderOptions options) { options_ = options; }

    // While the terminal's character set is unsure (its answer to the probe may still come), a
    // byte from 128 up, whose key depends on it, waits with everything that follows it, and so
    // does the start of a cursor position report that a pause cut; the quit key still counts at
    // once. The report, once whole, is the answer (takeReportColumn), never a key. Holding ends
    // with holdUnsure(false), which reads what waited with the options set then, or by itself
    // once more than heldLimit bytes wait.
    void holdUnsure(bool hold);
    [[nodiscard]] bool holdingUnsure() const { return holding_; }
    // The column of the cursor position report received while holding, once; nothing if none came.
    std::optional<int> takeReportColumn();
    static constexpr std::size_t heldLimit = 1 << 16;

    // Decodes every complete key in the bytes received so far.
    void receive(std::span<const std::uint8_t> bytes);
    // No byte followed within the Esc delay, or the input ended: settles an unfinished tail.
    void endBurst();
    [[nodiscard]] bool hasUnfinishedSequence() const { return !pending_.empty() || overlong_.has_value(); }

    // Between a paste's start mark and its end mark (as far as the bytes received go).
    [[nodiscard]] bool inPaste() const { return inPaste_; }
    // Ends an open paste after the keys received so far, as its end mark would: for a terminal
    // that never sends the end mark.
    void endPaste();

    std::optional<Key> takeKey();
    // Tells whether the quit key came since the last call, and forgets it.
    bool takeBreak();
    // Drops every key and every byte still waiting.
    void discardAll();

private:
    void decode(bool burstEnded);
    void hold(std::size_t from);
    void takeReportFromHeld();

    KeyDecoderOptions options_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> held_;  // while holding: from the first byte whose key is unsure on
    bool holding_ = false;
    std::optional<int> reportColumn_;
    std::deque<Key> keys_;
    bool breakSeen_ = false;
    bool inPaste_ = false;
    std::optional<SequenceKind> overlong_;  // dropping the rest of a sequence cut at longestSequence
};

}  // namespace zorkat::terminal
