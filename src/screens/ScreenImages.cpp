/*
 * Returns the compiled picture whose array position equals the id's enum value.
 */
#include "ScreenImages.h"

#include "BuiltInPictures.h"

namespace zorkat {

const ScreenImage& screenImageFor(ScreenImageId id) { return detail::builtInPictures.at(static_cast<std::size_t>(id)); }

}  // namespace zorkat
