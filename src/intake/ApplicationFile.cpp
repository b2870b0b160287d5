/*
 * Builds a kind's application file as 21 lines, the banner and then each answer slot in order,
 * each ending CR LF, and writes them to a new file named for the kind. The file is created, then
 * filled, then closed, and each step's nonzero result stops the program at that step's own place.
 */
#include "ApplicationFile.h"

namespace zorkat {

ApplicationFileLines applicationFileLines(const KindSpec& kind, const AnswerSheet& sheet) {
    ApplicationFileLines lines;
    lines[0] = std::string(kind.banner) + "\r\n";
    for (int slot = 1; slot <= AnswerSheet::slotCount; ++slot) {
        // Slots count from 1, so slot n lands at index n, right after the banner at index 0.
        lines[static_cast<std::size_t>(slot)] = std::string(sheet.slot(slot).view()) + "\r\n";
    }
    return lines;
}

// Each step's result is tested at once; the first failure stops the program with its number.
void stopOnFailure(std::uint8_t result, FailurePlace place) {
    if (result != 0) throw RunTimeError(result, place);
}

void writeAndClose(FileOutput& file, const ApplicationFileLines& lines, const WritingPlaces& places) {
    stopOnFailure(file.write(lines.front()), places.banner);
    // All answer lines share one place, so a failure does not tell which slot was being written.
    for (std::size_t line = 1; line < lines.size(); ++line) stopOnFailure(file.write(lines[line]), places.answerLine);
    stopOnFailure(file.close(), places.close);
}

void writeApplicationFile(const KindSpec& kind, const AnswerSheet& sheet) {
    FileOutput file;
    stopOnFailure(file.create(std::string(kind.fileName)), applicationFilePlaces.create);
    writeAndClose(file, applicationFileLines(kind, sheet), applicationFilePlaces);
}

}  // namespace zorkat
