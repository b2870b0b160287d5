#include "KeyDecoder.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "Cp437.h"
#include "KeySequences.h"
#include "Utf8.h"

namespace zorkat::terminal {

namespace {

using Outcome = DecodedKey::Outcome;
using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t escape = 0x1B, del = 0x7F, backspace = 8;

DecodedKey keyOf(std::size_t length, std::uint8_t character) { return {Outcome::key, length, Key{character, 0}}; }
DecodedKey discard(std::size_t length) { return {Outcome::discard, length}; }
DecodedKey unfinished(Bytes bytes, bool burstEnded) {
    return burstEnded ? discard(bytes.size()) : DecodedKey{Outcome::needMore, 0};
}

bool isParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The key of `sequence` in the table, or a discard of its `length` bytes.
DecodedKey lookUp(std::string_view sequence, std::size_t length) {
    for (const KeySequence& row : keySequences) {
        if (row.bytes == sequence) return {Outcome::key, length, row.key};
    }
    return discard(length);
}

// The first number of a parameter string, without what follows ';' (the modifiers).
std::string firstParameter(Bytes parameters) {
    std::string digits;
    for (std::uint8_t b : parameters) {
        if (b < '0' || b > '9') break;
        if (digits == "0") digits.clear();
        if (digits.size() < 4) digits.push_back(static_cast<char>(b));  // no key has a longer number
    }
    return digits;
}

// ESC [ [ and one letter: the Linux console's function keys.
DecodedKey decodeLinuxFunctionKey(Bytes bytes, bool burstEnded) {
    if (bytes.size() < 4) return unfinished(bytes, burstEnded);
    if (!isFinalByte(bytes[3])) return discard(3);
    return lookUp(std::string_view(reinterpret_cast<const char*>(bytes.data()), 4), 4);
}

// ESC [ or ESC O, then parameter bytes, intermediate bytes and a final byte. The key is looked up
// with the modifiers taken off, as KeySequences.h describes.
DecodedKey decodeControlSequence(Bytes bytes, bool burstEnded) {
    const std::size_t end = std::min(bytes.size(), longestSequence);
    std::size_t i = 2;
    while (i < end && isParameterByte(bytes[i])) ++i;
    const std::size_t parametersEnd = i;
    while (i < end && isIntermediateByte(bytes[i])) ++i;
    if (i == longestSequence) return {Outcome::overlong, longestSequence};
    if (i == bytes.size()) return unfinished(bytes, burstEnded);
    std::uint8_t finalByte = bytes[i];
    if (!isFinalByte(finalByte)) return discard(i);  // broken: the stray byte starts afresh
    const std::size_t length = i + 1;

    const Bytes parameters = bytes.subspan(2, parametersEnd - 2);
    const bool hasIntermediates = parametersEnd != i;
    const bool privateMarker = !parameters.empty() && parameters[0] >= '<';
    if (hasIntermediates || privateMarker) return discard(length);

    std::string sequence{static_cast<char>(escape), static_cast<char>(bytes[1])};
    if (finalByte == '~' || finalByte == '^') {
        sequence += firstParameter(parameters);
        finalByte = '~';
    }
    sequence.push_back(static_cast<char>(finalByte));
    return lookUp(sequence, length);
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
    if (next == '[' && bytes.size() >= 3 && bytes[2] == '[') return decodeLinuxFunctionKey(bytes, burstEnded);
    if (next == '[' || next == 'O') return decodeControlSequence(bytes, burstEnded);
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

SequenceTail sequenceTail(Bytes bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && (isParameterByte(bytes[i]) || isIntermediateByte(bytes[i]))) ++i;
    if (i == bytes.size()) return {i, false};
    return {isFinalByte(bytes[i]) ? i + 1 : i, true};
}

}  // namespace zorkat::terminal
