#pragma once
#include "AnswerSheet.h"
#include "KindsTable.h"

namespace zorkat {

// Writes the kind's banner and the 20 slots, each line ending CR LF, to the kind's file in the
// current directory, replacing any file of that name. Returns once the file is complete and
// closed; a failed step throws RunTimeError with the step's error number.
void writeApplicationFile(const KindSpec& kind, const AnswerSheet& sheet);

}  // namespace zorkat
