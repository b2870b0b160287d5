// The key decoder on arbitrary bytes. The first byte chooses the terminal's settings (UTF-8 or
// single bytes, code page 437 or another set; the quit byte), the rest is
// what the terminal sends. Checked: decodeKey keeps its contract at every position (lengths, the
// needMore bound, a prefix never answers differently from the whole, the end of a burst settles
// everything, the quit byte breaks wherever it stands), and the keyboard queue gives the same keys
// and break whether the bytes come in one read, one byte a read or in random pieces.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "KeyDecoder.h"
#include "SingleByteCharset.h"
#include "TypedKeys.h"

namespace {

using namespace zorkat;
using namespace zorkat::terminal;
using fuzz::check;
using Bytes = std::span<const std::uint8_t>;
using Outcome = DecodedKey::Outcome;

struct Decoded {
    std::vector<Key> keys;
    bool breakSeen = false;
};

bool sameAnswer(const DecodedKey& a, const DecodedKey& b) {
    return a.outcome == b.outcome && a.length == b.length && a.key == b.key;
}

void checkAnswer(const DecodedKey& d, Bytes rest) {
    if (d.outcome == Outcome::needMore) {
        check(d.length == 0, "needMore takes no byte");
        check(rest.size() < longestSequence, "needMore only below the longest sequence");
        return;
    }
    check(d.length >= 1 && d.length <= rest.size(), "an answer takes 1 to all of the bytes");
    if (d.outcome == Outcome::overlong) check(d.length == longestSequence, "overlong cuts at the limit");
    if (d.outcome == Outcome::key) {
        const bool mark = d.key.mark != KeyMark::none;
        check(mark ? d.key.character == 0 && d.key.scan == 0 : (d.key.character == 0) != (d.key.scan == 0),
              "a key has a character or a scan code, not both; a paste mark has neither");
    }
}

// decodeKey walked along the bytes by hand, each answer checked against the contract.
Decoded walk(Bytes bytes, const KeyDecoderOptions& options) {
    Decoded out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Bytes rest = bytes.subspan(at);
        const DecodedKey open = decodeKey(rest, false, options);
        checkAnswer(open, rest);
        const DecodedKey settled = decodeKey(rest, true, options);
        checkAnswer(settled, rest);
        check(settled.outcome != Outcome::needMore, "the end of a burst settles every byte");
        if (open.outcome != Outcome::needMore)
            check(sameAnswer(open, settled), "a complete answer ignores the burst end");

        const std::size_t lastPrefix =
            std::min(rest.size(), open.outcome == Outcome::needMore ? rest.size() : open.length + 1);
        for (std::size_t p = 1; p < lastPrefix; ++p) {
            const DecodedKey early = decodeKey(rest.first(p), false, options);
            const bool consistent =
                early.outcome == Outcome::needMore || (open.outcome != Outcome::needMore && sameAnswer(early, open));
            check(consistent, "a prefix answers needMore or as the whole");
        }

        const DecodedKey& d = open.outcome == Outcome::needMore ? settled : open;
        if (d.outcome == Outcome::key) out.keys.push_back(d.key);
        if (d.outcome == Outcome::breakKey) out.breakSeen = true;
        at += d.length;
        if (d.outcome == Outcome::overlong) {
            const SequenceTail tail = sequenceTail(bytes.subspan(at), d.overlongKind, options);
            check(tail.length <= bytes.size() - at, "the tail stays within the bytes");
            at += tail.length;
        }
    }
    return out;
}

Decoded drain(TypedKeys& typed) {
    Decoded out;
    while (auto key = typed.takeKey()) out.keys.push_back(*key);
    out.breakSeen = typed.takeBreak();
    return out;
}

// The queue fed in pieces of the sizes `nextSize` gives, then the burst ends.
template <typename Sizes>
Decoded inPieces(Bytes bytes, const KeyDecoderOptions& options, Sizes nextSize) {
    TypedKeys typed(options);
    Decoded out;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min(nextSize(), bytes.size() - at);
        typed.receive(bytes.subspan(at, n));
        at += n;
        Decoded part = drain(typed);  // keys taken as they come, as the session does
        out.keys.insert(out.keys.end(), part.keys.begin(), part.keys.end());
        out.breakSeen = out.breakSeen || part.breakSeen;
    }
    typed.endBurst();
    check(!typed.hasUnfinishedSequence(), "nothing is unfinished after the burst ends");
    Decoded last = drain(typed);
    out.keys.insert(out.keys.end(), last.keys.begin(), last.keys.end());
    out.breakSeen = out.breakSeen || last.breakSeen;
    return out;
}

// A single-byte set whose upper half is Latin Extended-A (Ā ā Ă ă … Ł ł …): most bytes fold to a
// letter, some to nothing.
std::shared_ptr<const SingleByteCharset> latinExtendedA() {
    static const auto charset = [] {
        std::array<char32_t, 128> upper{};
        for (std::size_t i = 0; i < upper.size(); ++i) upper[i] = static_cast<char32_t>(0x100 + i);
        return std::make_shared<const SingleByteCharset>(singleByteCharsetOf(upper));
    }();
    return charset;
}

void checkSame(const Decoded& a, const Decoded& b, const char* rule) {
    check(a.keys == b.keys && a.breakSeen == b.breakSeen, rule);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    KeyDecoderOptions options;
    options.utf8 = (data[0] & 1) == 0;
    if ((data[0] & 2) != 0) options.quitByte = 0x07;
    if ((data[0] & 4) != 0) options.singleByte = latinExtendedA();  // read when not UTF-8
    const Bytes bytes(data + 1, size - 1);

    const Decoded reference = walk(bytes, options);
    const bool quitSent = std::find(bytes.begin(), bytes.end(), options.quitByte) != bytes.end();
    check(reference.breakSeen == quitSent, "the quit byte breaks wherever it stands, and nothing else does");
    checkSame(inPieces(bytes, options, [&] { return bytes.size() + 1; }), reference, "one read decodes as the walk");
    checkSame(inPieces(bytes, options, [] { return std::size_t{1}; }), reference, "one byte a read decodes alike");

    std::uint32_t state = 2166136261u;  // the piece sizes follow from the input, so a finding replays
    for (std::uint8_t b : bytes) state = (state ^ b) * 16777619u;
    if (state == 0) state = 1;
    auto randomSize = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return std::size_t{1} + state % 300;  // past longestSequence too
    };
    checkSame(inPieces(bytes, options, randomSize), reference, "random pieces decode alike");
    return 0;
}
