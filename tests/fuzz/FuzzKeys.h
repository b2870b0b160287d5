#pragma once
// The console's seams for fuzz targets: a keyboard typing the fuzzer's bytes, and a display that
// checks each frame it is handed.
//
// Each byte is a key with that character code, except 0, which with the byte after it is a key
// without a character (that byte its scan code), as the PC keyboard delivers it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Display.h"
#include "FuzzCheck.h"
#include "KeySource.h"

namespace zorkat::fuzz {

// Thrown when the console waits for a key after the last one: the run is over.
struct KeysRanOut {};

class FuzzKeys final : public KeySource {
public:
    explicit FuzzKeys(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    Key waitForKey() override {
        for (;;) {
            if (at_ >= bytes_.size()) throw KeysRanOut{};
            const std::uint8_t b = bytes_[at_++];
            if (b != 0) return take(Key{b, 0});
            if (at_ >= bytes_.size()) throw KeysRanOut{};
            const std::uint8_t scan = bytes_[at_++];
            if (scan != 0) return take(Key{0, scan});  // (0, 0) would be Ctrl-Break
        }
    }
    void discardQueuedKeys() override {}  // a fuzzer's keys are all typed one after another

    // The keys taken so far, in order.
    [[nodiscard]] const std::vector<Key>& taken() const { return taken_; }

private:
    Key take(Key key) {
        taken_.push_back(key);
        return key;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::vector<Key> taken_;
};

class CheckingDisplay final : public Display {
public:
    void present(const ScreenImage&, Cursor cursor) override {
        check(cursor.column >= 1 && cursor.column <= screenColumns && cursor.row >= 1 && cursor.row <= screenRows,
              "the cursor stays on the screen");
    }
    void bell() override {}
};

}  // namespace zorkat::fuzz
