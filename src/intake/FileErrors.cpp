/*
 * Turns a platform errno from a failed file operation into the program's own error number. Related
 * errno values share one number by cause, such as a missing path, refused access or a full disk,
 * and any value not listed becomes a general failure.
 */
#include "FileErrors.h"

#include <cerrno>

#include "ProgramStop.h"

namespace zorkat {

std::uint8_t fileErrorNumber(int platformError) {
    switch (platformError) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return errorNumber::pathNotFound;
        case EMFILE:
        case ENFILE: return errorNumber::tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY: return errorNumber::accessDenied;
        case EBADF: return errorNumber::invalidHandle;
        // A quota or a per-file size limit reads to the user as a full disk.
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return errorNumber::diskFull;
        case EROFS: return errorNumber::writeProtected;
        case ENXIO:
        case ENODEV:
        // A device absent or busy for now counts as a drive not ready.
        case EAGAIN: return errorNumber::driveNotReady;
        default:  // EIO and anything the platform has no closer match for
            return errorNumber::generalFailure;
    }
}

}  // namespace zorkat
