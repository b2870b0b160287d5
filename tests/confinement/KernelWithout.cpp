// Runs a program as a kernel that lacks Landlock, seccomp filters or both would: a seccomp filter
// of its own answers those calls the way such a kernel does (Landlock disabled at boot:
// EOPNOTSUPP; no seccomp filters: ENOSYS, and EINVAL from prctl), then executes the program.
// Usage: kernel_without landlock|seccomp|both PROGRAM [ARGUMENT...]
#include <seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

bool refuse(scmp_filter_ctx filter, std::uint32_t action, const char* name) {
    return seccomp_rule_add_array(filter, action, seccomp_syscall_resolve_name(name), 0, nullptr) == 0;
}

bool refuseWhenFirstArgumentIs(scmp_filter_ctx filter, std::uint32_t action, const char* name, scmp_datum_t value) {
    const scmp_arg_cmp first{0, SCMP_CMP_EQ, value, 0};
    return seccomp_rule_add_array(filter, action, seccomp_syscall_resolve_name(name), 1, &first) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view lacking = argc >= 3 ? argv[1] : "";
    const bool noLandlock = lacking == "landlock" || lacking == "both";
    const bool noSeccomp = lacking == "seccomp" || lacking == "both";
    if (!noLandlock && !noSeccomp) {
        std::fputs("usage: kernel_without landlock|seccomp|both PROGRAM [ARGUMENT...]\n", stderr);
        return 64;
    }
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    bool ok = filter != nullptr;
    if (ok && noLandlock) {
        for (const char* name : {"landlock_create_ruleset", "landlock_add_rule", "landlock_restrict_self"}) {
            ok = ok && refuse(filter, SCMP_ACT_ERRNO(EOPNOTSUPP), name);
        }
    }
    if (ok && noSeccomp) {
        ok = refuse(filter, SCMP_ACT_ERRNO(ENOSYS), "seccomp") &&
             refuseWhenFirstArgumentIs(filter, SCMP_ACT_ERRNO(EINVAL), "prctl", PR_GET_SECCOMP) &&
             refuseWhenFirstArgumentIs(filter, SCMP_ACT_ERRNO(EINVAL), "prctl", PR_SET_SECCOMP);
    }
    if (!ok || seccomp_load(filter) != 0) {
        std::fputs("kernel_without: cannot load the filter\n", stderr);
        return 70;
    }
    seccomp_release(filter);
    execv(argv[2], argv + 2);
    std::perror("kernel_without: execv");
    return 127;
}
