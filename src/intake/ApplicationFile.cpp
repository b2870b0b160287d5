#include "ApplicationFile.h"

#include <string>

#include "FileOutput.h"
#include "ProgramStop.h"

namespace zorkat {

namespace {

// The places where a result is tested, as reported in the runtime error line.
constexpr std::uint16_t fileWriterUnit = 0x0014;
constexpr FailurePlace createPlace{fileWriterUnit, 0x0001};
constexpr FailurePlace bannerPlace{fileWriterUnit, 0x0002};
constexpr FailurePlace answerLinePlace{fileWriterUnit, 0x0003};
constexpr FailurePlace closePlace{fileWriterUnit, 0x0004};

// Each step's result is tested at once; the first failure stops the program with its number.
void check(std::uint8_t result, FailurePlace place) {
    if (result != 0) throw RunTimeError(result, place);
}

std::string line(std::string_view text) {
    std::string bytes(text);
    bytes += "\r\n";
    return bytes;
}

}  // namespace

void writeApplicationFile(const KindSpec& kind, const AnswerSheet& sheet) {
    FileOutput file;
    check(file.create(std::string(kind.fileName)), createPlace);
    check(file.write(line(kind.banner)), bannerPlace);
    for (int slot = 1; slot <= AnswerSheet::slotCount; ++slot) {
        check(file.write(line(sheet.slot(slot).view())), answerLinePlace);
    }
    check(file.close(), closePlace);
}

}  // namespace zorkat
