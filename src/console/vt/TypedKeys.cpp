/*
 * Keeps the keyboard queue. receive appends bytes to pending_, and decode turns its front into
 * keys with decodeKey, leaving an unfinished sequence for the next call. While holding, everything
 * from the first byte of 128 up goes to held_, and cursor position reports are cut out of it into
 * reportColumn_. holdUnsure(false) puts held_ back for decoding with the options set then.
 */
#include "TypedKeys.h"

#include <algorithm>

#include "CharsetProbe.h"

namespace zorkat::terminal {

namespace {

// ESC [ and digits and semicolons: what a cursor position report is before its R.
bool startsAReport(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x1B && bytes[1] == '[' &&
           std::all_of(bytes.begin() + 2, bytes.end(),
                       [](std::uint8_t b) { return (b >= '0' && b <= '9') || b == ';'; });
}

bool isWholeReport(std::span<const std::uint8_t> bytes) {
    const auto report = findPositionReport(bytes);
    return report && report->start == 0 && report->end == bytes.size();
}

}  // namespace

void TypedKeys::receive(std::span<const std::uint8_t> bytes) {
    // Checked on the raw bytes, so the quit key counts at once even when it lands in held_ and is
    // not decoded yet.
    if (holding_ && std::find(bytes.begin(), bytes.end(), options_.quitByte) != bytes.end()) breakSeen_ = true;
    // Once anything is held, every later byte goes behind it, which keeps the typing order.
    if (!held_.empty()) {
        held_.insert(held_.end(), bytes.begin(), bytes.end());
        takeReportFromHeld();
        if (held_.size() > heldLimit) holdUnsure(false);
        return;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    decode(false);
}

void TypedKeys::endBurst() {
    // A report cut by a pause on a slow link: its rest is awaited, not typed.
    if (holding_ && !overlong_ && startsAReport(pending_)) {
        hold(0);
        return;
    }
    decode(true);
    overlong_.reset();  // a pause ends an unfinished sequence, whatever its length
}

void TypedKeys::holdUnsure(bool hold) {
    holding_ = hold;
    if (hold || held_.empty()) return;
    // pending_ is empty whenever held_ is not, because hold moves all of pending_ from its point
    // on, so appending keeps the order.
    pending_.insert(pending_.end(), held_.begin(), held_.end());
    held_.clear();
    decode(false);
}

std::optional<int> TypedKeys::takeReportColumn() {
    const std::optional<int> column = reportColumn_;
    reportColumn_.reset();
    return column;
}

void TypedKeys::hold(std::size_t from) {
    held_.insert(held_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(from), pending_.end());
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(from), pending_.end());
    takeReportFromHeld();
}

void TypedKeys::takeReportFromHeld() {
    // Takes out one report per call, wherever it sits in held_, so its bytes never become keys.
    if (const auto report = findPositionReport(held_)) {
        reportColumn_ = report->column;
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(report->start),
                    held_.begin() + static_cast<std::ptrdiff_t>(report->end));
    }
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
        // Everything after the unsure byte waits too, so no later key is delivered ahead of it.
        if (holding_ && rest[0] >= 0x80) {
            hold(at);
            break;
        }
        const DecodedKey d = decodeKey(rest, burstEnded, options_);
        if (d.outcome == Outcome::needMore) break;
        // decodeKey discards a report that arrived whole in one burst; its column is still kept as
        // the probe's answer.
        if (holding_ && d.outcome == Outcome::discard && isWholeReport(rest.first(d.length))) {
            reportColumn_ = findPositionReport(rest.first(d.length))->column;
        }
        if (d.outcome == Outcome::key) {
            if (d.key.mark == KeyMark::pasteStart) inPaste_ = true;
            if (d.key.mark == KeyMark::pasteEnd) inPaste_ = false;
            keys_.push_back(d.key);
        }
        if (d.outcome == Outcome::breakKey) breakSeen_ = true;
        if (d.outcome == Outcome::overlong) overlong_ = d.overlongKind;
        at += d.length;
    }
    // What needMore left stays for the next call.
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

// holding_, breakSeen_ and reportColumn_ are left as they are.
void TypedKeys::discardAll() {
    keys_.clear();
    if (inPaste_) keys_.push_back(Key{0, 0, KeyMark::pasteEnd});  // whoever reads the marks is told
    inPaste_ = false;
    pending_.clear();
    held_.clear();
    overlong_.reset();
}

}  // namespace zorkat::terminal
