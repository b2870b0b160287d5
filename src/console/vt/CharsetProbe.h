#pragma once
// Asks the terminal which character set it decodes, before the first picture. One glyph whose UTF-8
// form is two bytes goes to the top left corner of the (alternate) screen, then a cursor position
// report is asked for: a UTF-8 terminal shows one glyph and reports column 2, a terminal that shows
// every byte as a character of its own (code page 437, Latin-1) reports column 3.
//
// Pure: the session writes `request`, hands every byte it reads to receive() until answered() or
// `patience` has passed, writes `erase`, and passes typedMeanwhile() on to the keyboard queue. A
// report that comes later is never typed (the key decoder drops it like any other), and while it
// may still come (`latePatience`) the keyboard queue takes it for the answer (TypedKeys).
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "GlyphEncoding.h"

namespace zorkat::terminal {

// A cursor position report ESC [ row ; column R found among bytes: where it starts, one past its
// R, and the column it gives.
struct PositionReport {
    std::size_t start;
    std::size_t end;
    int column;
};
// The first complete report in `bytes`.
std::optional<PositionReport> findPositionReport(std::span<const std::uint8_t> bytes);

class CharsetProbe {
public:
    // Home, U+00E4 (narrow in every terminal, and neither of its bytes a C1 control), report request.
    static constexpr std::string_view request = "\x1b[H\xc3\xa4\x1b[6n";
    static constexpr std::string_view erase = "\x1b[H\x1b[2K";
    // Long enough for a slow link; no answer by then, and the locale decides.
    static constexpr std::chrono::milliseconds patience{300};
    // How long after that a late answer still decides: a satellite link or a congested hop.
    static constexpr std::chrono::milliseconds latePatience{5000};

    void receive(std::span<const std::uint8_t> bytes);
    [[nodiscard]] bool answered() const { return answerColumn_.has_value(); }
    // The character set the answer shows; nothing before an answer, or for an answer that shows
    // neither (a column other than 2 or 3).
    [[nodiscard]] std::optional<Charset> charset() const;
    // The same for an answer that gives `column`, however late it came.
    [[nodiscard]] static std::optional<Charset> charsetOfColumn(int column);
    // Every byte received but the answer, in order: keys typed meanwhile.
    [[nodiscard]] const std::vector<std::uint8_t>& typedMeanwhile() const { return typed_; }

private:
    std::vector<std::uint8_t> typed_;
    std::optional<int> answerColumn_;
};

}  // namespace zorkat::terminal
