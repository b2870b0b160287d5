#pragma once
// Text drawn over a picture for review, as the program draws it at run time (menu rows, the start
// prompt, typed answers), so a picture is judged with what covers it and never bare.
//
// An overlay is UTF-8 text, one piece of text a line: `ROW COLUMN ATTRIBUTE TEXT`, where ROW and
// COLUMN are 1-based, ATTRIBUTE is the cell attribute as two hex digits (background then
// foreground, e.g. `0B` light cyan on black, `4B` light cyan on red) and TEXT is everything after
// the single blank that follows it. Text past column 80 goes on in the next row, as on the console.
// Lines starting with `;` and blank lines are ignored.
#include <string>
#include <string_view>

#include "ScreenImage.h"

namespace zorkat::screenview {

// Draws `overlay` onto `image`. Returns an empty string, or the first fault as "line N: ..." (the
// image is then partly drawn).
std::string applyOverlay(ScreenImage& image, std::string_view overlay);

}  // namespace zorkat::screenview
