#pragma once
// Keeps a copy of every written application file in one directory, each under a name that is
// never reused, so that a later caller's application never replaces an earlier one's.
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "AnswerSheet.h"
#include "ApplicationFile.h"
#include "KindsTable.h"

namespace zorkat {

// The archive's places in the runtime error line: a unit of its own, beside the file writer's 0014.
// Its banner and answer lines share one place.
inline constexpr WritingPlaces archivePlaces{{0x0015, 0x0001}, {0x0015, 0x0002}, {0x0015, 0x0002}, {0x0015, 0x0003}};

// The most names tried for copies of one kind within one second.
inline constexpr int archiveAttempts = 999;

// "20261213-154501-ANSI.APP" for the first attempt, "20261213-154501-ANSI-2.APP" for the second.
std::string archiveNameFor(std::string_view fileName, const std::tm& localTime, int attempt);

// Creates `directory` if missing (readable by its owner alone) and writes the file's copy there
// under the first free name for the local time now, never overwriting anything. A failed step
// throws RunTimeError with the step's error number, at the archive's own places.
void archiveApplicationFile(const std::filesystem::path& directory, const KindSpec& kind, const AnswerSheet& sheet);

}  // namespace zorkat
