#pragma once
// Keeps a copy of every written application file in one directory, each under a name that is
// never reused, so that a later caller's application never replaces an earlier one's.
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "AnswerSheet.h"
#include "KindsTable.h"

namespace zorkat {

// The most names tried for copies of one kind within one second.
inline constexpr int archiveAttempts = 999;

// "20261213-154501-ANSI.APP" for the first attempt, "20261213-154501-ANSI-2.APP" for the second.
std::string archiveNameFor(std::string_view fileName, const std::tm& localTime, int attempt);

// The bytes of the kind's application file: the banner and the 20 slots, each line ending CR LF.
std::string applicationFileText(const KindSpec& spec, const AnswerSheet& sheet);

// Creates `directory` if missing and writes the file's copy there under the first free name for
// the local time now, never overwriting anything. A failed step throws RunTimeError with the
// step's error number, at the archive's own places. (ApplicationArchivePosix.cpp)
void archiveApplicationFile(const std::filesystem::path& directory, const KindSpec& spec, const AnswerSheet& sheet);

}  // namespace zorkat
