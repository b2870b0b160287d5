#pragma once
// Turns the bytes a terminal sends into the console's keys. Nothing else in the program looks at
// escape sequences; the sequences understood as keys are the table in KeySequences.h.
//
// Contract: decodeKey() reads from the start of `bytes` and answers with exactly one of
//   key       `length` bytes are one key, given in `key`;
//   breakKey  `length` bytes are the terminal's quit key, which stands for Ctrl-Break;
//   discard   `length` bytes mean nothing to the console (an unknown or broken sequence, Alt with a
//             key, a character that does not fold into code page 437 (Cp437Fold.h), a terminal's report or string) and
//             are dropped whole;
//   overlong  `length` (= longestSequence) bytes begin a sequence longer than any key sends: they
//             are dropped, and so is the rest of that sequence (of the kind `overlongKind`),
//             however it arrives (sequenceTail);
//   needMore  the bytes begin something longer: call again once more bytes have arrived.
// needMore never answers `longestSequence` bytes or more, so an unfinished key never holds more.
// With `burstEnded` set (no byte came within the Esc delay, or the input has ended) it never
// answers needMore for non-empty input: a lone Esc is the Esc key, an unfinished string is the
// Alt-key its two bytes make (discarded; what follows is read afresh) and any other unfinished
// sequence is discarded. For empty input the answer is needMore with length 0.
// The quit byte (a control code) breaks wherever it stands: a sequence it cuts is read as if the
// burst had ended before it.
// The answer for a prefix of some bytes is needMore or the answer for the whole, so the keys do not
// depend on how the bytes were cut into reads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "Key.h"
#include "SingleByteCharset.h"

namespace zorkat::terminal {

struct KeyDecoderOptions {
    bool utf8 = true;              // multi-byte input is UTF-8; otherwise every byte is a cp437 key
    std::uint8_t quitByte = 0x1C;  // Ctrl-\ unless the terminal's settings name another
    // Not UTF-8, and set: bytes 128-255 are this set's characters, folded into code page 437.
    std::shared_ptr<const SingleByteCharset> singleByte{};
};

// Far longer than any key sends: only garbage gets there, and cutting it bounds the queue.
inline constexpr std::size_t longestSequence = 256;

// What an overlong sequence is, which says where its rest ends.
enum class SequenceKind {
    control,  // ESC [ or ESC O: at its final byte
    string    // OSC, DCS, SOS, PM, APC: at BEL, CAN or SUB, or before the ESC of its ST
};

struct DecodedKey {
    enum class Outcome { key, breakKey, discard, overlong, needMore };
    Outcome outcome;
    std::size_t length;
    Key key{};
    SequenceKind overlongKind = SequenceKind::control;
};

DecodedKey decodeKey(std::span<const std::uint8_t> bytes, bool burstEnded, const KeyDecoderOptions& options);

// The rest of an overlong sequence at the start of `bytes`: for a control sequence its parameter
// and intermediate bytes and its final byte, for a string everything up to its end. `ended` says
// the sequence is over (its end was among the `length` bytes, or a byte that cannot belong to it,
// the quit byte among them, follows them and starts afresh).
struct SequenceTail {
    std::size_t length;
    bool ended;
};
SequenceTail sequenceTail(std::span<const std::uint8_t> bytes, SequenceKind kind, const KeyDecoderOptions& options);

}  // namespace zorkat::terminal
