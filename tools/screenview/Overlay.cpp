/*
 * Draws text onto a screen image from an overlay whose lines each give a row, a column, a
 * hexadecimal attribute and UTF-8 text. applyOverlay splits the overlay into lines, skips blank
 * ones and those starting with ';', and passes each to drawLine, stopping at the first fault.
 * drawLine stores each character's code page 437 byte and the attribute in consecutive cells,
 * wrapping rows.
 */
#include "Overlay.h"

#include <charconv>
#include <cstdint>
#include <span>

#include "Cp437.h"
#include "Utf8.h"

namespace zorkat::screenview {

namespace {

// Reads a number in `base` from the front of `rest` and drops it and one following blank.
bool takeNumber(std::string_view& rest, int base, int& value) {
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, base);
    if (error != std::errc{} || end == rest.data()) return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    // The number must be followed by a blank, so a line ending right after the attribute fails.
    if (rest.empty() || rest.front() != ' ') return false;
    rest.remove_prefix(1);
    return true;
}

std::string drawLine(ScreenImage& image, std::string_view line) {
    int row = 0, column = 0, attribute = 0;
    if (!takeNumber(line, 10, row) || !takeNumber(line, 10, column) || !takeNumber(line, 16, attribute)) {
        return "expected ROW COLUMN ATTRIBUTE TEXT";
    }
    if (row < 1 || row > screenRows || column < 1 || column > screenColumns) return "place off the screen";
    if (attribute < 0 || attribute > 0xFF) return "attribute is not one byte";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    for (std::size_t at = 0; at < line.size();) {
        const Utf8Read read = readUtf8(std::span(bytes + at, line.size() - at));
        if (read.status != Utf8Read::Status::character) return "text is not UTF-8";
        const auto glyph = cp437::fromUnicode(read.codePoint);
        if (!glyph) return "text holds a character outside code page 437";
        // Checked per character, not up front: text ending exactly in the last cell pushes row
        // past screenRows but faults only if more text follows.
        if (row > screenRows) return "text runs past the end of the screen";
        image[cellOffset(column, row)] = *glyph;
        image[cellOffset(column, row) + 1] = static_cast<std::uint8_t>(attribute);
        if (++column > screenColumns) column = 1, ++row;
        at += read.length;
    }
    return {};
}

}  // namespace

std::string applyOverlay(ScreenImage& image, std::string_view overlay) {
    int number = 0;
    while (!overlay.empty()) {
        const std::size_t end = overlay.find('\n');
        std::string_view line = overlay.substr(0, end);
        // With no final newline, end is npos and the whole remainder is consumed.
        overlay.remove_prefix(end == std::string_view::npos ? overlay.size() : end + 1);
        ++number;
        // Drops the carriage return of a CRLF line ending.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        if (std::string fault = drawLine(image, line); !fault.empty()) {
            return "line " + std::to_string(number) + ": " + fault;
        }
    }
    return {};
}

}  // namespace zorkat::screenview
