#pragma once
// The six built-in full-screen pictures. Their editable source is src/screens/art; the
// build compiles it into constant screen bytes, so a picture never changes while the program runs.
#include "ScreenImage.h"

namespace zorkat {

enum class ScreenImageId { Intro, MainMenu, ArtistForm, MusikForm, CourierForm, DistForm };

const ScreenImage& screenImageFor(ScreenImageId id);

}  // namespace zorkat
