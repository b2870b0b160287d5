#pragma once
// The editable source of a picture and its translation into the 4000 screen bytes.
//
// A picture source is UTF-8 text made of sections. Each section starts with a header line in
// brackets; a layer row is framed by a '|' at each end so that trailing blanks survive editors.
// Lines starting with ';' are comments, blank lines are ignored.
//
//   [glyphs]       25 rows of 80 characters from the code page 437 repertoire (required)
//   [foreground]   25 rows of 80 hex digits: the foreground colour 0-F of each cell (default 7)
//   [background]   25 rows of 80 hex digits: the attribute's high nibble, so only 0 (black) and
//                  7 (light grey) are valid; 8-F would set the blink bit (default 0)
//   [pixels C R]   a pixel map laid over the layers with its top left cell at column C, row R: an
//                  even number of rows of equal width, two pixel rows to one cell row, in the codes
//                  of `pixelLegend` (PixelLegend.h).
//
// Every mistake is reported as a PictureError whose message names the picture, row and column.
#include <stdexcept>
#include <string>
#include <string_view>

#include "ScreenImage.h"

namespace zorkat::pictures {

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds the screen bytes of picture `name` from its source text; throws PictureError.
ScreenImage compilePicture(std::string_view name, std::string_view source);

// Checks the rules every built-in picture keeps (no blink bit, background 0 or 7); throws
// PictureError naming the first offending cell.
void checkPicture(std::string_view name, const ScreenImage& image);

}  // namespace zorkat::pictures
