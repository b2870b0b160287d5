#pragma once
// Turns the bytes a terminal sends into the console's keys. Nothing else in the program looks at
// escape sequences.
//
// Contract: decodeKey() reads from the start of `bytes` and answers with exactly one of
//   key       `length` bytes are one key, given in `key`;
//   breakKey  `length` bytes are the terminal's quit key, which stands for Ctrl-Break;
//   discard   `length` bytes mean nothing to the console (an unknown or broken sequence, Alt with a
//             key, a character outside code page 437) and are dropped whole;
//   needMore  the bytes begin something longer: call again once more bytes have arrived.
// With `burstEnded` set (no byte came within the Esc delay, or the input has ended) it never
// answers needMore for non-empty input: a lone Esc is the Esc key and any other unfinished
// sequence is discarded. For empty input the answer is needMore with length 0.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Key.h"

namespace zorkat::terminal {

struct KeyDecoderOptions {
    bool utf8 = true;              // multi-byte input is UTF-8; otherwise every byte is a cp437 key
    std::uint8_t quitByte = 0x1C;  // Ctrl-\ unless the terminal's settings name another
};

struct DecodedKey {
    enum class Outcome { key, breakKey, discard, needMore };
    Outcome outcome;
    std::size_t length;
    Key key{};
};

DecodedKey decodeKey(std::span<const std::uint8_t> bytes, bool burstEnded, const KeyDecoderOptions& options);

}  // namespace zorkat::terminal
