/*
 * Turns one typed word into a signed 32-bit value: the word is cut to maxWordLength bytes, an
 * optional sign is taken off, and the rest goes to parseHex after a "$" or to parseDecimal before
 * the magnitude is negated in two's complement.
 */
#include "NumberWord.h"

#include "HexDigit.h"

namespace zorkat {

namespace {

// Hexadecimal: any 32-bit pattern, but no set bit may be pushed out of the 32 bits.
std::optional<std::uint32_t> parseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const auto digit = hexDigit(static_cast<unsigned char>(c));
        // The top nibble is tested before the shift, so "$FFFFFFFF" passes but "$100000000" holds
        // 0x10000000 after eight digits and its ninth digit is refused; leading zeros never count
        // against the limit.
        if (!digit || (value & 0xF0000000u) != 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(*digit);
    }
    return value;
}

// Decimal: never above 2147483647 at any digit.
std::optional<std::uint32_t> parseDecimal(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after every digit, so "2147483648" is refused at its last digit and the 64-bit
        // value never grows past 21474836479.
        if (value > 2147483647u) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::int32_t> parseNumberWord(std::string_view word) {
    word = word.substr(0, maxWordLength);
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    std::optional<std::uint32_t> magnitude;
    if (!word.empty() && word.front() == '$') {
        magnitude = parseHex(word.substr(1));
    } else {
        magnitude = parseDecimal(word);
    }
    if (!magnitude) return std::nullopt;
    // "-$10" gives magnitude 16 and bits 0xFFFFFFF0, which is -16; a lone sign or a lone "$"
    // leaves no digits and is refused above.
    std::uint32_t bits = negative ? 0u - *magnitude : *magnitude;  // two's complement negation
    return static_cast<std::int32_t>(bits);
}

}  // namespace zorkat
