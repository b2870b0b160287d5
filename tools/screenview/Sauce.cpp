/*
 * Builds a .BIN file by copying the screen bytes, adding the end-of-file byte and appending a
 * SAUCE record field by field in its fixed order. The helpers pad text with blanks to its field
 * width and write integers little-endian.
 */
#include "Sauce.h"

#include <algorithm>

namespace zorkat::screenview {
namespace {

void putText(std::vector<std::uint8_t>& out, std::string_view text, std::size_t width) {
    // Longer text is cut at the width, so a title over 35 characters is truncated and the record
    // stays 128 bytes.
    for (std::size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
}

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> binFileOf(const ScreenImage& image, std::string_view title) {
    constexpr std::uint8_t endOfFile = 0x1A;
    constexpr std::uint8_t dataTypeBinaryText = 5;
    constexpr std::uint8_t fileTypeHalfWidth = screenColumns / 2;  // BinaryText: FileType = width / 2

    std::vector<std::uint8_t> out(image.begin(), image.end());
    out.push_back(endOfFile);
    putText(out, "SAUCE", 5);
    putText(out, "00", 2);
    putText(out, title, 35);
    putText(out, "ZORKAT art crew", 20);  // Author
    putText(out, "ZORKAT", 20);           // Group
    putText(out, "19940101", 8);          // Date CCYYMMDD, fixed so the file is reproducible
    // Counts only the screen bytes, not the end-of-file byte or the record: 4000 for the test
    // picture.
    putLittleEndian(out, static_cast<std::uint32_t>(image.size()), 4);  // FileSize
    out.push_back(dataTypeBinaryText);
    out.push_back(fileTypeHalfWidth);
    for (int i = 0; i < 4; ++i) putLittleEndian(out, 0, 2);  // TInfo1-4: unused for BinaryText
    out.push_back(0);                                        // Comments: none
    out.push_back(0);  // TFlags: blink mode, no letter-spacing or aspect preference
    std::string_view font = "IBM VGA";
    // The font field is padded with zero bytes, unlike the blank-padded text fields. The fields
    // add up to 5+2+35+20+20+8+4+1+1+8+1+1+22 = 128.
    for (std::size_t i = 0; i < 22; ++i) out.push_back(i < font.size() ? static_cast<std::uint8_t>(font[i]) : 0);
    return out;
}

}  // namespace zorkat::screenview
