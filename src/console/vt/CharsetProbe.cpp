/*
 * Finds the terminal's cursor position answer among typed bytes and maps its column to a character
 * set. receive() gathers every byte, takes the first complete report out once, and leaves the rest
 * in order as typed keys.
 */
#include "CharsetProbe.h"

#include <cstddef>

namespace zorkat::terminal {

namespace {

// Reads the digits at `at`, at most four: a larger number is no column this probe can get.
std::optional<int> numberAt(std::span<const std::uint8_t> bytes, std::size_t& at) {
    int value = 0;
    const std::size_t first = at;
    // At most four digits: "12345" reads 1234 and leaves `at` on '5', so the check for ';' or 'R'
    // that follows fails.
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - first < 4) {
        value = value * 10 + (bytes[at++] - '0');
    }
    if (at == first) return std::nullopt;
    return value;
}

}  // namespace

std::optional<PositionReport> findPositionReport(std::span<const std::uint8_t> bytes) {
    // The row is only required to be present. "\x1b[1;2R" at start 0 gives end 6 and column 2.
    for (std::size_t start = 0; start + 1 < bytes.size(); ++start) {
        if (bytes[start] != 0x1B || bytes[start + 1] != '[') continue;
        std::size_t at = start + 2;
        if (!numberAt(bytes, at) || at >= bytes.size() || bytes[at++] != ';') continue;
        const std::optional<int> column = numberAt(bytes, at);
        if (!column || at >= bytes.size() || bytes[at] != 'R') continue;
        return PositionReport{start, at + 1, *column};
    }
    return std::nullopt;
}

void CharsetProbe::receive(std::span<const std::uint8_t> bytes) {
    typed_.insert(typed_.end(), bytes.begin(), bytes.end());
    // After an answer, bytes only accumulate, so a second report stays among the typed bytes.
    if (answered()) return;
    if (const auto report = findPositionReport(typed_)) {
        answerColumn_ = report->column;
        // Only the report's bytes are erased, so the keys around it keep their order.
        typed_.erase(typed_.begin() + static_cast<std::ptrdiff_t>(report->start),
                     typed_.begin() + static_cast<std::ptrdiff_t>(report->end));
    }
}

std::optional<Charset> CharsetProbe::charset() const {
    return answerColumn_ ? charsetOfColumn(*answerColumn_) : std::nullopt;
}

std::optional<Charset> CharsetProbe::charsetOfColumn(int column) {
    if (column == 2) return Charset::utf8;
    if (column == 3) return Charset::cp437;
    return std::nullopt;
}

}  // namespace zorkat::terminal
