#include "KeyDecoder.h"

#include <array>
#include <optional>

#include "Cp437.h"
#include "Utf8.h"

namespace zorkat::terminal {

namespace {

using Outcome = DecodedKey::Outcome;
using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t escape = 0x1B, del = 0x7F, backspace = 8;
// Far longer than any key sends: only garbage gets there, and dropping it bounds the buffer.
constexpr std::size_t longestSequence = 256;

DecodedKey keyOf(std::size_t length, std::uint8_t character, std::uint8_t scanCode = 0) {
    return {Outcome::key, length, Key{character, scanCode}};
}
DecodedKey extendedKey(std::size_t length, std::uint8_t scanCode) { return keyOf(length, 0, scanCode); }
DecodedKey discard(std::size_t length) { return {Outcome::discard, length}; }
DecodedKey unfinished(Bytes bytes, bool burstEnded) {
    return burstEnded ? discard(bytes.size()) : DecodedKey{Outcome::needMore, 0};
}

bool isParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The keys xterm and most others name by a final letter, after CSI or SS3 alike.
std::optional<std::uint8_t> scanOfLetter(std::uint8_t finalByte) {
    switch (finalByte) {
        case 'A': return scan::up;
        case 'B': return scan::down;
        case 'C': return scan::right;
        case 'D': return scan::left;
        case 'H': return scan::home;
        case 'F': return scan::end;
        case 'P': return scan::f1;
        case 'Q': return static_cast<std::uint8_t>(scan::f1 + 1);
        case 'R': return static_cast<std::uint8_t>(scan::f1 + 2);
        case 'S': return static_cast<std::uint8_t>(scan::f1 + 3);
        default: return std::nullopt;
    }
}

// VT220 style `ESC [ n ~`: the number names the key.
std::optional<std::uint8_t> scanOfNumber(unsigned number) {
    switch (number) {
        case 1:
        case 7: return scan::home;
        case 2: return scan::insert;
        case 3: return scan::del;
        case 4:
        case 8: return scan::end;
        case 5: return scan::pageUp;
        case 6: return scan::pageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return static_cast<std::uint8_t>(scan::f1 + (number - 11));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return static_cast<std::uint8_t>(scan::f1 + 5 + (number - 17));
        case 23: return scan::f11;
        case 24: return scan::f12;
        default: return std::nullopt;
    }
}

// The numeric keypad in application mode sends SS3 and a letter; it still types its character.
std::optional<std::uint8_t> keypadCharacter(std::uint8_t finalByte) {
    if (finalByte >= 'p' && finalByte <= 'y') return static_cast<std::uint8_t>('0' + (finalByte - 'p'));
    switch (finalByte) {
        case 'M': return 13;
        case 'X': return '=';
        case 'j': return '*';
        case 'k': return '+';
        case 'l': return ',';
        case 'm': return '-';
        case 'n': return '.';
        case 'o': return '/';
        default: return std::nullopt;
    }
}

// The first number of a parameter string; modifiers after ';' are ignored.
unsigned firstParameter(Bytes parameters) {
    unsigned value = 0;
    for (std::uint8_t b : parameters) {
        if (b < '0' || b > '9') break;
        value = value * 10 + (b - '0');
        if (value > 1000) break;  // no key has such a number
    }
    return value;
}

// ESC [ [ A to ESC [ [ E: F1 to F5 on the Linux console.
DecodedKey decodeLinuxFunctionKey(Bytes bytes, bool burstEnded) {
    if (bytes.size() < 4) return unfinished(bytes, burstEnded);
    const std::uint8_t letter = bytes[3];
    if (!isFinalByte(letter)) return discard(3);
    if (letter >= 'A' && letter <= 'E') return extendedKey(4, static_cast<std::uint8_t>(scan::f1 + (letter - 'A')));
    return discard(4);
}

// `start` is the index just after the introducer (ESC [ or ESC O).
DecodedKey decodeControlSequence(Bytes bytes, bool burstEnded, std::size_t start, bool ss3) {
    std::size_t i = start;
    while (i < bytes.size() && isParameterByte(bytes[i])) ++i;
    const std::size_t parametersEnd = i;
    while (i < bytes.size() && isIntermediateByte(bytes[i])) ++i;
    if (i == bytes.size()) return i > longestSequence ? discard(i) : unfinished(bytes, burstEnded);
    const std::uint8_t finalByte = bytes[i];
    if (!isFinalByte(finalByte)) return discard(i);  // broken: the stray byte starts afresh
    const std::size_t length = i + 1;

    const Bytes parameters = bytes.subspan(start, parametersEnd - start);
    const bool hasIntermediates = parametersEnd != i;
    const bool privateMarker = !parameters.empty() && parameters[0] >= '<';
    if (hasIntermediates || privateMarker) return discard(length);

    if (auto s = scanOfLetter(finalByte)) return extendedKey(length, *s);
    if (ss3) {
        if (auto c = keypadCharacter(finalByte)) return keyOf(length, *c);
        return discard(length);
    }
    if (finalByte == '~' || finalByte == '^') {  // '^' is rxvt's Ctrl variant
        if (auto s = scanOfNumber(firstParameter(parameters))) return extendedKey(length, *s);
    }
    return discard(length);
}

DecodedKey decodeMultiByteCharacter(Bytes bytes, bool burstEnded, std::size_t start, const KeyDecoderOptions& options) {
    if (!options.utf8) return start == 0 ? keyOf(1, bytes[0]) : discard(start + 1);
    const Utf8Read read = readUtf8(bytes.subspan(start));
    switch (read.status) {
        case Utf8Read::Status::needMore: return unfinished(bytes, burstEnded);
        case Utf8Read::Status::invalid: return discard(start + read.length);
        case Utf8Read::Status::character: break;
    }
    if (start != 0) return discard(start + read.length);  // Alt with a key
    if (auto byte = cp437::fromUnicode(read.codePoint)) return keyOf(read.length, *byte);
    return discard(read.length);
}

DecodedKey decodeEscape(Bytes bytes, bool burstEnded, const KeyDecoderOptions& options) {
    if (bytes.size() == 1) return burstEnded ? keyOf(1, escape) : DecodedKey{Outcome::needMore, 0};
    const std::uint8_t next = bytes[1];
    if (next == '[') {
        if (bytes.size() >= 3 && bytes[2] == '[') return decodeLinuxFunctionKey(bytes, burstEnded);
        return decodeControlSequence(bytes, burstEnded, 2, false);
    }
    if (next == 'O') return decodeControlSequence(bytes, burstEnded, 2, true);
    if (next == escape) return keyOf(1, escape);  // the second Esc starts afresh
    if (next >= 0x80) return decodeMultiByteCharacter(bytes, burstEnded, 1, options);
    return discard(2);  // Alt with a key: the PC has no character for it
}

}  // namespace

DecodedKey decodeKey(Bytes bytes, bool burstEnded, const KeyDecoderOptions& options) {
    if (bytes.empty()) return {Outcome::needMore, 0};
    const std::uint8_t first = bytes[0];
    if (first == options.quitByte) return {Outcome::breakKey, 1};
    if (first == escape) return decodeEscape(bytes, burstEnded, options);
    if (first == 0) return discard(1);  // telnet sends CR NUL for Enter; no PC key types a plain 0
    if (first == del || first == backspace) return keyOf(1, backspace);
    if (first < 0x80) return keyOf(1, first);
    return decodeMultiByteCharacter(bytes, burstEnded, 0, options);
}

}  // namespace zorkat::terminal
