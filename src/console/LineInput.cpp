// Edited line input and number input, built on readKey and the rules of writing.
#include <string_view>

#include "Console.h"
#include "NumberWord.h"

namespace zorkat {

namespace {
constexpr std::uint8_t ctrlA = 1, ctrlD = 4, ctrlF = 6, backspace = 8, enter = 13, ctrlS = 19, escape = 27;
}  // namespace

ByteString Console::readLine() {
    line_.length = 0;
    for (;;) {
        pendingScan_ = 0;  // a key without a character is dropped whole
        const std::uint8_t key = readKey();
        switch (key) {
            case backspace:
            case ctrlS: eraseLastCharacter(); break;
            case escape:
            case ctrlA:
                while (line_.length > 0) eraseLastCharacter();
                break;
            case ctrlD: bringBackCharacter(); break;
            case ctrlF:
                while (bringBackCharacter()) {
                }
                break;
            case enter: {
                putByte(13);
                putByte(10);
                const ByteString text(
                    std::string_view(reinterpret_cast<const char*>(line_.bytes.data()), line_.length));
                line_.bytes[line_.length] = 13;
                line_.bytes[line_.length + 1] = 10;
                // The next line may bring back this one, up to its end.
                line_.highWater = line_.length + 2;
                line_.length = 0;
                return text;
            }
            default:
                if (key >= 32) appendTyped(key);
                break;
        }
    }
}

void Console::eraseLastCharacter() {
    if (line_.length == 0) return;
    --line_.length;
    putByte(8);
    putByte(32);
    putByte(8);
}

bool Console::bringBackCharacter() {
    if (line_.length >= line_.highWater) return false;
    const std::uint8_t byte = line_.bytes[line_.length];
    if (byte < 32) return false;
    ++line_.length;
    putByte(byte);
    return true;
}

void Console::appendTyped(std::uint8_t byte) {
    if (line_.length >= LineBuffer::maxLineLength) return;  // dropped without a sound
    line_.bytes[line_.length++] = byte;
    if (line_.length > line_.highWater) line_.highWater = line_.length;
    putByte(byte);
}

NumberEntry Console::readNumber() {
    // Lines of nothing but blanks are passed over: the reading goes on on the next line.
    for (;;) {
        const ByteString line = readLine();
        std::string_view rest = line.view();
        std::size_t start = 0;
        while (start < rest.size() && static_cast<std::uint8_t>(rest[start]) <= 32) ++start;
        if (start == rest.size()) continue;
        std::size_t stop = start;
        while (stop < rest.size() && static_cast<std::uint8_t>(rest[stop]) > 32) ++stop;
        // Whatever follows the word on its line is discarded.
        const auto value = parseNumberWord(rest.substr(start, stop - start));
        if (!value) return NumberEntry{errorNumber::notANumber, 0};
        return NumberEntry{0, static_cast<std::int16_t>(static_cast<std::uint16_t>(*value & 0xFFFF))};
    }
}

}  // namespace zorkat
