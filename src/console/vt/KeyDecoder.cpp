#include "KeyDecoder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "Cp437Fold.h"
#include "KeySequences.h"
#include "Utf8.h"

namespace zorkat::terminal {

namespace {

using Outcome = DecodedKey::Outcome;
using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t escape = 0x1B, del = 0x7F, backspace = 8, bell = 7, cancel = 0x18, substitute = 0x1A;

DecodedKey keyOf(std::size_t length, std::uint8_t character) { return {Outcome::key, length, Key{character, 0}}; }
DecodedKey discard(std::size_t length) { return {Outcome::discard, length}; }
DecodedKey unfinished(Bytes bytes, bool burstEnded) {
    return burstEnded ? discard(bytes.size()) : DecodedKey{Outcome::needMore, 0};
}

bool isControlCode(std::uint8_t b) { return b < 0x20 || b == del; }
bool isParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
// After ESC: OSC, DCS, SOS, PM and APC, whose strings run to BEL or ST.
bool isStringIntroducer(std::uint8_t b) { return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_'; }
// Where a string's content stops: BEL ends it, CAN and SUB cancel it (both dropped with it); an ESC
// ends it too and starts afresh, so ST (ESC \) leaves an ESC \ that is dropped as Alt with a key.
std::optional<std::size_t> stringEnd(std::uint8_t b, std::size_t at) {
    if (b == bell || b == cancel || b == substitute) return at + 1;
    if (b == escape) return at;
    return std::nullopt;
}
// A terminal's strings hold text: printable characters, and in a title any UTF-8. A control code
// (Enter, Backspace, Tab, a Ctrl key) is never part of one, so it shows that what looked like a
// string's introducer was a typed Alt-key.
bool isStringText(std::uint8_t b) { return b >= 0x20 && b != del; }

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
    const bool twoParameters = std::find(parameters.begin(), parameters.end(), ';') != parameters.end();
    if (bytes[1] == '[' && finalByte == 'R' && twoParameters) return discard(length);  // a cursor position report

    std::string sequence{static_cast<char>(escape), static_cast<char>(bytes[1])};
    if (finalByte == '~' || finalByte == '^') {
        sequence += firstParameter(parameters);
        finalByte = '~';
    }
    sequence.push_back(static_cast<char>(finalByte));
    const DecodedKey found = lookUp(sequence, length);
    // A paste mark is exactly the terminal's own: with a modifier or another spelling it is
    // no key at all, or a stray one could make every later key count as pasted.
    const std::string_view sent(reinterpret_cast<const char*>(bytes.data()), length);
    if (found.outcome == Outcome::key && found.key.mark != KeyMark::none && sent != sequence) return discard(length);
    return found;
}

// A string from the terminal (an answer to some query), dropped whole up to its end. A terminal
// sends one in a single write, text up to its end; typed keys after Alt-P, Alt-], Alt-X, Alt-^ or
// Alt-_ look the same at first, but a control code comes before any end (Enter, if nothing else),
// or a pause. Then the two bytes were the Alt-key, dropped as such, and what follows is typed.
DecodedKey decodeString(Bytes bytes, bool burstEnded) {
    const std::size_t end = std::min(bytes.size(), longestSequence);
    for (std::size_t i = 2; i < end; ++i) {
        if (auto length = stringEnd(bytes[i], i)) return discard(*length);
        if (!isStringText(bytes[i])) return discard(2);
    }
    if (end == longestSequence) return {Outcome::overlong, longestSequence, Key{}, SequenceKind::string};
    return burstEnded ? discard(2) : DecodedKey{Outcome::needMore, 0};
}

// ESC [ M and three bytes (button, column, row), whatever they are: an X10 mouse report.
DecodedKey decodeMouseReport(Bytes bytes, bool burstEnded) {
    constexpr std::size_t reportLength = 6;
    return bytes.size() < reportLength ? unfinished(bytes, burstEnded) : discard(reportLength);
}

DecodedKey decodeMultiByteCharacter(Bytes bytes, bool burstEnded, std::size_t start, const KeyDecoderOptions& options) {
    if (!options.utf8) {
        if (start != 0) return discard(start + 1);  // Alt with a key
        if (!options.singleByte) return keyOf(1, bytes[0]);
        const std::uint8_t folded = options.singleByte->typed[bytes[0] - 0x80u];
        return folded != 0 ? keyOf(1, folded) : discard(1);
    }
    const Utf8Read read = readUtf8(bytes.subspan(start));
    switch (read.status) {
        case Utf8Read::Status::needMore: return unfinished(bytes, burstEnded);
        case Utf8Read::Status::invalid: return discard(start + read.length);
        case Utf8Read::Status::character: break;
    }
    if (start != 0) return discard(start + read.length);                                       // Alt with a key
    if (auto byte = cp437::foldFromUnicode(read.codePoint)) return keyOf(read.length, *byte);  // Ł as L, ’ as '
    return discard(read.length);
}

DecodedKey decodeEscape(Bytes bytes, bool burstEnded, const KeyDecoderOptions& options) {
    if (bytes.size() == 1) return burstEnded ? keyOf(1, escape) : DecodedKey{Outcome::needMore, 0};
    const std::uint8_t next = bytes[1];
    if (next == '[' && bytes.size() >= 3 && bytes[2] == '[') return decodeLinuxFunctionKey(bytes, burstEnded);
    if (next == '[' && bytes.size() >= 3 && bytes[2] == 'M') return decodeMouseReport(bytes, burstEnded);
    if (isStringIntroducer(next)) return decodeString(bytes, burstEnded);
    if (next == '[' || next == 'O') return decodeControlSequence(bytes, burstEnded);
    if (next == escape) return keyOf(1, escape);  // the second Esc starts afresh
    if (next >= 0x80) return decodeMultiByteCharacter(bytes, burstEnded, 1, options);
    return discard(2);  // Alt with a key: the PC has no character for it
}

// The rest of an overlong sequence, up to its end (see sequenceTail).
SequenceTail tailOf(Bytes bytes, SequenceKind kind) {
    std::size_t i = 0;
    if (kind == SequenceKind::string) {
        for (; i < bytes.size(); ++i) {
            if (auto length = stringEnd(bytes[i], i)) return {*length, true};
            if (!isStringText(bytes[i])) return {i, true};  // a typed key after all: read afresh
        }
        return {i, false};
    }
    while (i < bytes.size() && (isParameterByte(bytes[i]) || isIntermediateByte(bytes[i]))) ++i;
    if (i == bytes.size()) return {i, false};
    return {isFinalByte(bytes[i]) ? i + 1 : i, true};
}

}  // namespace

DecodedKey decodeKey(Bytes bytes, bool burstEnded, const KeyDecoderOptions& options) {
    if (bytes.empty()) return {Outcome::needMore, 0};
    const std::uint8_t first = bytes[0];
    if (first == options.quitByte) return {Outcome::breakKey, 1};
    // The quit key breaks wherever it stands: a sequence or string it cuts ends before it, as at a
    // pause. (A quit key that is a printable character can belong to a sequence, and is left to be
    // a key of its own.)
    if (isControlCode(options.quitByte)) {
        const auto quit = std::find(bytes.begin(), bytes.end(), options.quitByte);
        if (quit != bytes.end()) {
            bytes = bytes.first(static_cast<std::size_t>(quit - bytes.begin()));
            burstEnded = true;
        }
    }
    if (first == escape) return decodeEscape(bytes, burstEnded, options);
    if (first == 0) return discard(1);  // telnet sends CR NUL for Enter; no PC key types a plain 0
    if (first == del || first == backspace) return keyOf(1, backspace);
    if (first < 0x80) return keyOf(1, first);
    return decodeMultiByteCharacter(bytes, burstEnded, 0, options);
}

SequenceTail sequenceTail(Bytes bytes, SequenceKind kind, const KeyDecoderOptions& options) {
    // The quit byte ends the sequence before it, whatever it would have been there.
    if (isControlCode(options.quitByte)) {
        const auto quit = std::find(bytes.begin(), bytes.end(), options.quitByte);
        if (quit != bytes.end()) {
            return {tailOf(bytes.first(static_cast<std::size_t>(quit - bytes.begin())), kind).length, true};
        }
    }
    return tailOf(bytes, kind);
}

}  // namespace zorkat::terminal
