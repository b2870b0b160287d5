#pragma once
// The six pictures as compiled from src/screens/art at build time, in ScreenImageId order.
#include <array>
#include <cstddef>

#include "ScreenImage.h"

namespace zorkat::detail {

inline constexpr std::size_t builtInPictureCount = 6;
extern const std::array<ScreenImage, builtInPictureCount> builtInPictures;

}  // namespace zorkat::detail
