#pragma once
#include <cstdint>

#include "AnswerSheet.h"
#include "Console.h"
#include "KindsTable.h"

namespace zorkat {

// The state of the running form: which question is due, and whether a correction is in progress.
struct FormCycle {
    std::int16_t currentQuestion = 1;
    bool singleQuestionMode = false;  // on from the first correction to the end of the cycle
};

// Takes one application: the questions on the kind's picture, the notes, the review and its
// corrections. Returns once the candidate confirms with Y; the sheet then holds the answers and
// the review is still on the screen.
void runFormCycle(Console& console, FormCycle& cycle, const KindSpec& kind, AnswerSheet& sheet);

}  // namespace zorkat
