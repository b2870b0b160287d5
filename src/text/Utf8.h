#pragma once
// UTF-8 in both directions: the terminal's wire and the picture sources both speak it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zorkat {

inline void appendUtf8(std::string& out, char32_t codePoint) {
    auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    const auto c = static_cast<std::uint32_t>(codePoint);
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// The outcome of reading one character from the start of some bytes.
struct Utf8Read {
    enum class Status { character, needMore, invalid };
    Status status;
    std::size_t length;  // bytes taken: the character's, or the invalid bytes to drop
    char32_t codePoint;
};

// Reads the character at the start of `bytes` (which must not be empty). Strict: overlong forms,
// surrogates and values past U+10FFFF are invalid.
inline Utf8Read readUtf8(std::span<const std::uint8_t> bytes) {
    using S = Utf8Read::Status;
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return {S::character, 1, lead};

    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t smallest = 0;  // below this the form is overlong
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, smallest = 0x10000;
    } else {
        return {S::invalid, 1, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {S::needMore, 0, 0};
        if ((bytes[i] & 0xC0) != 0x80) return {S::invalid, i, 0};  // keep the byte that broke it
        value = (value << 6) | (bytes[i] & 0x3Fu);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {S::invalid, length, 0};
    }
    return {S::character, length, static_cast<char32_t>(value)};
}

}  // namespace zorkat
