/*
 * Turns typed bytes into a queue of keys and a break flag. receive() appends bytes and decodes
 * every complete key, endBurst() decodes again telling the decoder no more bytes follow, and
 * takeKey() and takeBreak() hand the results out.
 */
#include "TypedKeys.h"

namespace zorkat::terminal {

void TypedKeys::receive(std::span<const std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    decode(false);
}

void TypedKeys::endBurst() { decode(true); }

void TypedKeys::decode(bool burstEnded) {
    std::size_t at = 0;
    while (at < pending_.size()) {
        const DecodedKey d = decodeKey(std::span(pending_).subspan(at), burstEnded, options_);
        // An incomplete key stops decoding; its bytes stay in pending_ for the next receive() or
        // endBurst().
        if (d.outcome == DecodedKey::Outcome::needMore) break;
        if (d.outcome == DecodedKey::Outcome::key) keys_.push_back(d.key);
        if (d.outcome == DecodedKey::Outcome::breakKey) breakSeen_ = true;
        // Outcomes other than key and breakKey still advance by their length, so those bytes are
        // dropped.
        at += d.length;
    }
    // Only the decoded prefix goes: with 5 bytes pending and 3 decoded, the last 2 wait for more.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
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

// A break already seen is kept until takeBreak().
void TypedKeys::discardAll() {
    keys_.clear();
    pending_.clear();
}

}  // namespace zorkat::terminal
