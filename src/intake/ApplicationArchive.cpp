/*
 * Builds archive names from a local-time stamp and writes a copy of an application file through
 * FileOutput. The naming function given to createNew returns numbered names up to archiveAttempts
 * and an empty string after that.
 */
#include "ApplicationArchive.h"

#include <array>

#include "FileOutput.h"

namespace zorkat {

namespace {

std::tm localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

}  // namespace

std::string archiveNameFor(std::string_view fileName, const std::tm& localTime, int attempt) {
    std::array<char, 32> stamp{};
    // The stamp is 16 characters; for example, 2026-12-13 15:45:01 gives "20261213-154501-".
    // strftime returns 0 when the text does not fit.
    const std::size_t length = std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S-", &localTime);
    std::string name(stamp.data(), length);
    if (attempt <= 1) return name.append(fileName);
    // For "ANSI.APP" at attempt 3 the stem is "ANSI" and the extension ".APP", giving
    // "...-ANSI-3.APP". A name with no dot keeps all of it as the stem and gets no extension.
    const std::size_t dot = fileName.rfind('.');
    const std::string_view stem = fileName.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot);
    return name.append(stem).append("-").append(std::to_string(attempt)).append(extension);
}

void archiveApplicationFile(const std::filesystem::path& directory, const KindSpec& kind, const AnswerSheet& sheet) {
    stopOnFailure(FileOutput::makePrivateDirectory(directory), archivePlaces.create);
    // The time is taken once, outside the naming function, so every attempt's name carries the
    // same second.
    const std::tm local = localTimeNow();
    FileOutput copy;
    stopOnFailure(copy.createNew(directory,
                                 [&](int attempt) {
                                     return attempt <= archiveAttempts ? archiveNameFor(kind.fileName, local, attempt)
                                                                       : std::string();
                                 }),
                  archivePlaces.create);
    writeAndClose(copy, applicationFileLines(kind, sheet), archivePlaces);
}

}  // namespace zorkat
