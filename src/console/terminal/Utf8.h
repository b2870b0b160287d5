#pragma once
// UTF-8 in both directions, for terminals whose locale speaks it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zorkat::terminal {

void appendUtf8(std::string& out, char32_t codePoint);

// The outcome of reading one character from the start of `bytes`.
struct Utf8Read {
    enum class Status { character, needMore, invalid };
    Status status;
    std::size_t length;  // bytes taken: the character's, or the invalid bytes to drop
    char32_t codePoint;
};

// Reads the character at the start of `bytes` (which must not be empty). Overlong forms,
// surrogates and values past U+10FFFF are invalid.
Utf8Read readUtf8(std::span<const std::uint8_t> bytes);

}  // namespace zorkat::terminal
