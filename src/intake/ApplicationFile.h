#pragma once
#include <array>
#include <string>

#include "AnswerSheet.h"
#include "FileOutput.h"
#include "KindsTable.h"
#include "ProgramStop.h"

namespace zorkat {

// The kind's banner, then the 20 slots: the file's 21 lines, each ending CR LF.
using ApplicationFileLines = std::array<std::string, 1 + AnswerSheet::slotCount>;
ApplicationFileLines applicationFileLines(const KindSpec& kind, const AnswerSheet& sheet);

// Where each step of writing a file reports its failure in the runtime error line.
struct WritingPlaces {
    FailurePlace create;
    FailurePlace banner;
    FailurePlace answerLine;
    FailurePlace close;  // which includes giving the finished file its name
};

// The file in the current directory: a unit of its own, 0014.
inline constexpr WritingPlaces applicationFilePlaces{
    {0x0014, 0x0001}, {0x0014, 0x0002}, {0x0014, 0x0003}, {0x0014, 0x0004}};

// Throws RunTimeError with `result` at `place` when `result` is not 0.
void stopOnFailure(std::uint8_t result, FailurePlace place);

// Writes the lines to a created file and closes it; a failed step throws RunTimeError at its place.
void writeAndClose(FileOutput& file, const ApplicationFileLines& lines, const WritingPlaces& places);

// Writes the kind's file in the current directory under its name, replacing any file of that name
// once the new one is complete. Returns once it is closed; a failed step throws RunTimeError with
// the step's error number.
void writeApplicationFile(const KindSpec& kind, const AnswerSheet& sheet);

}  // namespace zorkat
