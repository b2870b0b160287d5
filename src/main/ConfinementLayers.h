#pragma once
// The layers of the Linux confinement, each in a file of its own; ConfinementLinux.cpp puts them
// in place in order.
#include <string>
#include <vector>

namespace zorkat::confinement {

// The Landlock ABI version the kernel offers; 0 where it has none (too old, disabled at boot, or
// refused by a container's own filter).
int landlockAbi();
// From now on files may be written, created, replaced and removed beneath `directories` only, and
// read nowhere; with ABI 4 and later no TCP either, with ABI 6 no signal to a process outside the
// program's own domain. Needs no-new-privileges first. The ABI applied, or 0 if none.
int fenceFileSystem(const std::vector<std::string>& directories);

// Whether the kernel takes seccomp filters.
bool systemCallFilterAvailable();
// From now on only the system calls on the program's allow-list run: the classic ways out
// (execve, fork, socket, ptrace ...) fail with EPERM, anything else not on the list raises SIGSYS.
// True when the filter is in place.
bool filterSystemCalls();

}  // namespace zorkat::confinement
