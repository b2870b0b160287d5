#include "TypedKeys.h"

namespace zorkat::terminal {

void TypedKeys::receive(std::span<const std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    decode(false);
}

void TypedKeys::endBurst() {
    decode(true);
    overlong_.reset();  // a pause ends an unfinished sequence, whatever its length
}

void TypedKeys::decode(bool burstEnded) {
    using Outcome = DecodedKey::Outcome;
    std::size_t at = 0;
    while (at < pending_.size()) {
        const auto rest = std::span(pending_).subspan(at);
        if (overlong_) {
            const SequenceTail tail = sequenceTail(rest, *overlong_, options_);
            at += tail.length;
            if (tail.ended) overlong_.reset();
            continue;
        }
        const DecodedKey d = decodeKey(rest, burstEnded, options_);
        if (d.outcome == Outcome::needMore) break;
        if (d.outcome == Outcome::key) {
            if (d.key.mark == KeyMark::pasteStart) inPaste_ = true;
            if (d.key.mark == KeyMark::pasteEnd) inPaste_ = false;
            keys_.push_back(d.key);
        }
        if (d.outcome == Outcome::breakKey) breakSeen_ = true;
        if (d.outcome == Outcome::overlong) overlong_ = d.overlongKind;
        at += d.length;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

void TypedKeys::endPaste() {
    if (!inPaste_) return;
    keys_.push_back(Key{0, 0, KeyMark::pasteEnd});
    inPaste_ = false;
}

std::optional<Key> TypedKeys::takeKey() {
    if (keys_.empty()) return std::nullopt;
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

bool TypedKeys::takeBreak() {
    const bool seen = breakSeen_;
    breakSeen_ = false;
    return seen;
}

void TypedKeys::discardAll() {
    keys_.clear();
    if (inPaste_) keys_.push_back(Key{0, 0, KeyMark::pasteEnd});  // whoever reads the marks is told
    inPaste_ = false;
    pending_.clear();
    overlong_.reset();
}

}  // namespace zorkat::terminal
