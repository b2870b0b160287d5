#pragma once
// What every test helper that starts a program needs around exec and wait.
#include <sys/wait.h>

#include <string>
#include <vector>

namespace zorkat::testing {

// argv or envp for exec: pointers into `strings`, ended by a null pointer. exec does not write
// through them.
inline std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// A wait status as a shell reports it: the exit status, or 128 + the signal that ended the
// process; -1 for neither.
inline int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

}  // namespace zorkat::testing
