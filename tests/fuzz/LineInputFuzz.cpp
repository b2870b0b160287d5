// Line and number input driven through the console model by arbitrary keys. The first byte says,
// bit by bit, whether each read is a line (0) or a number (1); the rest are the keys (FuzzKeys.h).
// Checked: a line holds at most 126 characters and no control byte; a line typed without editing
// keys is exactly its printable keys; a number is what a plain reference reading of its line
// gives, or error 106 where that finds no number; the cursor stays on the screen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Console.h"
#include "FuzzCheck.h"
#include "FuzzKeys.h"
#include "ProgramStop.h"

namespace {

using namespace zorkat;
using fuzz::check;

// The number a line holds, read the plain way: 64-bit arithmetic, one digit at a time.
std::optional<std::int32_t> referenceNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && static_cast<std::uint8_t>(line[i]) <= 32) ++i;
    std::size_t end = i;
    while (end < line.size() && static_cast<std::uint8_t>(line[end]) > 32) ++end;
    const std::string_view word = line.substr(i, std::min<std::size_t>(end - i, 32));

    std::size_t at = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) ++at;
    const bool hex = at < word.size() && word[at] == '$';
    if (hex) ++at;
    if (at == word.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; at < word.size(); ++at) {
        const char c = word[at];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (value > (hex ? 0xFFFFFFFFull : 2147483647ull)) return std::nullopt;
    }
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

bool isEditingKey(Key key) {
    switch (key.character) {
        case 1:
        case 4:
        case 6:
        case 8:
        case 19:
        case 27: return true;
        default: return false;
    }
}

// The line the last read ended: it stays at the start of the line buffer, its CR LF after it.
std::string lastLine(const Console& console) {
    const LineBuffer& buffer = console.lineBuffer();
    check(buffer.highWater >= 2 && buffer.highWater <= LineBuffer::capacity, "the high-water mark stays in the buffer");
    const std::size_t length = buffer.highWater - 2;
    check(buffer.bytes[length] == 13 && buffer.bytes[length + 1] == 10, "a line ends with CR LF in the buffer");
    return std::string(reinterpret_cast<const char*>(buffer.bytes.data()), length);
}

void checkLine(const Console& console, const ByteString& line, std::span<const Key> keys) {
    const std::string_view text = line.view();
    check(text.size() <= LineBuffer::maxLineLength, "a line holds at most 126 characters");
    check(std::none_of(text.begin(), text.end(), [](char c) { return static_cast<std::uint8_t>(c) < 32; }),
          "a line holds no control byte");
    check(text == lastLine(console), "the line is what the buffer holds");
    if (std::any_of(keys.begin(), keys.end(), isEditingKey)) return;
    std::string typed;
    for (Key key : keys) {
        if (key.character >= 32 && typed.size() < LineBuffer::maxLineLength)
            typed.push_back(static_cast<char>(key.character));
    }
    check(text == typed, "a line without editing keys is its printable keys");
}

void checkNumber(const Console& console, const NumberEntry& entry) {
    const std::optional<std::int32_t> expected = referenceNumber(lastLine(console));
    if (!expected) {
        check(entry.error == errorNumber::notANumber, "no number is error 106");
        return;
    }
    check(entry.error == 0, "a number reads without error");
    check(entry.value == static_cast<std::int16_t>(static_cast<std::uint16_t>(*expected & 0xFFFF)),
          "a number is the low 16 bits of its value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t readsOfNumbers = data[0];
    fuzz::FuzzKeys keys(std::span(data + 1, size - 1));
    fuzz::CheckingDisplay display;
    Console console(keys, display);
    try {
        for (unsigned read = 0;; ++read) {
            const std::size_t keysBefore = keys.taken().size();
            if ((readsOfNumbers >> (read % 8) & 1) != 0) {
                checkNumber(console, console.readNumber());
            } else {
                const ByteString line = console.readLine();
                checkLine(console, line, std::span(keys.taken()).subspan(keysBefore));
            }
        }
    } catch (const BreakStop&) {  // Ctrl-Break, or the keys ran out
        check(keys.breakRequested() == false, "the console took the break request");
    }
    return 0;
}
