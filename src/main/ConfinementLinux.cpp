// The confinement on Linux, layer by layer: limits, no new privileges, the file-system fence, the
// system-call filter last (it refuses the calls that set up the others). Each layer the kernel
// lacks is left out and the rest still applies.
#include <sys/prctl.h>
#include <sys/resource.h>

#include <ctime>

#include "Confinement.h"
#include "ConfinementLayers.h"
#include "FileOutput.h"

namespace zorkat {

namespace {

// Far above the largest application file (21 lines of at most 126 characters and CR LF), far
// below anything that could fill a disk: a file that would grow past it fails like a full disk.
constexpr rlim_t largestFileWritten = rlim_t{1} << 20;

// Lowers a limit, soft and hard alike, so that nothing in the process can raise it again.
void capLimit(int resource, rlim_t most) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) return;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > most) limit.rlim_max = most;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
    ::setrlimit(resource, &limit);
}

}  // namespace

ConfinementApplied confineAfterSetUp(const ConfinedPlaces& places) {
    // The local time zone is read from /etc while it can be: the archive's names use it.
    ::tzset();

    // A confined run writes no core: its memory holds a caller's answers, and a caller who could
    // crash it at will could fill the disk with them. Not dumpable also keeps other processes of
    // the same account (other callers' sessions) out of its memory. --no-confine brings cores back.
    capLimit(RLIMIT_CORE, 0);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    capLimit(RLIMIT_FSIZE, largestFileWritten);

    ConfinementApplied applied;
    applied.noNewPrivileges = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
    if (!applied.noNewPrivileges) return applied;  // neither layer can be put in place without it
    std::vector<std::string> directories{"."};
    if (places.archiveDirectory) {
        // The fence names the archive, so it must exist: made now rather than at the first copy.
        // Where that fails, the first copy fails as it would have.
        static_cast<void>(FileOutput::makePrivateDirectory(*places.archiveDirectory));
        directories.push_back(*places.archiveDirectory);
    }
    applied.landlockAbi = confinement::fenceFileSystem(directories);
    applied.systemCallFilter = confinement::filterSystemCalls();
    return applied;
}

std::string confinementSupportLine() {
    const int abi = confinement::landlockAbi();
    const bool filter = confinement::systemCallFilterAvailable();
    const std::string landlock = "Landlock ABI " + std::to_string(abi);
    if (abi > 0 && filter) return "Confinement: " + landlock + " and a seccomp filter (off with --no-confine)\n";
    if (filter) return "Confinement: a seccomp filter only; this kernel has no Landlock\n";
    if (abi > 0) return "Confinement: " + landlock + " only; this kernel has no seccomp filter\n";
    return "Confinement: none; this kernel has neither Landlock nor seccomp filters\n";
}

}  // namespace zorkat
