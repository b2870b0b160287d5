#pragma once
// The console's seams for fuzz targets: a keyboard typing the fuzzer's bytes, and a display that
// checks each frame it is handed.
//
// Each byte is a key with that character code, except 0, which with the byte after it is a key
// without a character (that byte its scan code), as the PC keyboard delivers it; 0 0 is Ctrl-Break.
// After the last byte the input has ended, which is a break too, as on a terminal.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Display.h"
#include "FuzzCheck.h"
#include "KeySource.h"

namespace zorkat::fuzz {

class FuzzKeys final : public KeySource {
public:
    explicit FuzzKeys(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<Key> waitForKey() override {
        if (breakRequested()) return std::nullopt;
        if (at_ < bytes_.size() && bytes_[at_] != 0) return take(Key{bytes_[at_++], 0});
        if (at_ + 1 < bytes_.size() && bytes_[at_ + 1] != 0) {
            at_ += 2;
            return take(Key{0, bytes_[at_ - 1]});
        }
        at_ = bytes_.size();
        breakRequest().raise();
        return std::nullopt;
    }
    void discardQueuedKeys() override { at_ = bytes_.size(); }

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
