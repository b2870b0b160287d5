#pragma once
// A picture as a scene-standard .BIN file: the 4000 screen bytes (160 bytes a row), the EOF byte
// 0x1A, then a 128-byte SAUCE record saying "BinaryText, 80 columns" so that editors do not assume
// their default width of 160 columns.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ScreenImage.h"

namespace zorkat::screenview {

inline constexpr std::size_t sauceRecordBytes = 128;

std::vector<std::uint8_t> binFileOf(const ScreenImage& image, std::string_view title);

}  // namespace zorkat::screenview
