#pragma once
// Conversion of one typed word into a 32-bit number: an optional sign, then "$" and hexadecimal
// digits or plain decimal digits.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorkat {

// Only the first `maxWordLength` bytes of a word count; the rest is passed over.
inline constexpr std::size_t maxWordLength = 32;

// The word's value, or nothing when it is not a number or leaves the 32-bit range.
std::optional<std::int32_t> parseNumberWord(std::string_view word);

}  // namespace zorkat
