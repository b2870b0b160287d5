#pragma once
// The one rule for a well-formed application file, for every test that lets the program write one.
#include <string>

#include "KindsTable.h"

namespace zorkat::testing {

// What is wrong with an application file of `kind`, or nothing: 21 lines ending CR LF, the kind's
// banner first, then each slot with its question's prefix (or the notes' one), no control bytes.
std::string faultOfApplicationFile(const KindSpec& kind, const std::string& contents);

}  // namespace zorkat::testing
