#pragma once
#include <cstdint>
#include <optional>

namespace zorkat {

// The value of one hexadecimal digit, either letter case.
constexpr std::optional<std::uint8_t> hexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<std::uint8_t>(c - U'0');
    if (c >= U'A' && c <= U'F') return static_cast<std::uint8_t>(c - U'A' + 10);
    if (c >= U'a' && c <= U'f') return static_cast<std::uint8_t>(c - U'a' + 10);
    return std::nullopt;
}

}  // namespace zorkat
