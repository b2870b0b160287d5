#pragma once
// A code page 437 byte string of at most 255 bytes. Storing or joining keeps the first 255 bytes,
// so no caller can build a longer one by accident.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorkat {

class ByteString {
public:
    static constexpr std::size_t maxLength = 255;

    constexpr ByteString() = default;
    // From a literal or any bytes; anything past 255 bytes is cut off.
    constexpr ByteString(std::string_view text) { append(text); }                   // NOLINT: implicit by design
    constexpr ByteString(const char* text) : ByteString(std::string_view(text)) {}  // NOLINT

    [[nodiscard]] constexpr std::size_t size() const { return length_; }
    [[nodiscard]] constexpr bool empty() const { return length_ == 0; }
    [[nodiscard]] constexpr std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    [[nodiscard]] constexpr const std::uint8_t* begin() const { return bytes_.data(); }
    [[nodiscard]] constexpr const std::uint8_t* end() const { return bytes_.data() + length_; }
    [[nodiscard]] std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), length_}; }

    // Appends one byte; returns false (and changes nothing) when the string is already full.
    constexpr bool push_back(std::uint8_t byte) {
        if (length_ >= maxLength) return false;
        bytes_[length_++] = byte;
        return true;
    }
    constexpr void pop_back() {
        if (length_ > 0) --length_;
    }
    constexpr void clear() { length_ = 0; }

    constexpr ByteString& append(std::string_view text) {
        for (char c : text) {
            if (!push_back(static_cast<std::uint8_t>(c))) break;
        }
        return *this;
    }
    ByteString& append(const ByteString& other) { return append(other.view()); }
    ByteString& operator+=(const ByteString& other) { return append(other); }

    friend ByteString operator+(ByteString left, const ByteString& right) { return left.append(right); }
    friend bool operator==(const ByteString& a, const ByteString& b) { return a.view() == b.view(); }

private:
    std::array<std::uint8_t, maxLength> bytes_{};
    std::size_t length_ = 0;
};

}  // namespace zorkat
