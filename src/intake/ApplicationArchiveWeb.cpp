// The archive in a web page. The page has no command line, so nothing asks for an archive there,
// and the browser gives a page no directories to keep copies in: every written file is already a
// download of the candidate's own. Asked anyway, the copy fails as a missing path would.
#include "ApplicationArchive.h"
#include "ProgramStop.h"

namespace zorkat {

void archiveApplicationFile(const std::filesystem::path&, const KindSpec&, const AnswerSheet&) {
    throw RunTimeError(errorNumber::pathNotFound, archiveCreatePlace);
}

}  // namespace zorkat
