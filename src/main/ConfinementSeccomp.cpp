// The system-call allow-list, as a seccomp filter built by libseccomp: it knows each
// architecture's numbers and pitfalls (x32 calls on x86-64, calls multiplexed on i386), which a
// hand-written filter would have to spell out for every one of them.
#include <linux/seccomp.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "ConfinementLayers.h"

namespace zorkat::confinement {

namespace {

// What the program does once set up: the key wait (poll or select on the terminal and the signal
// pipe), reading keys and writing the screen, the terminal's modes, the clock and short sleeps,
// its own signals and their handlers (also the give-back on a fatal signal, on its own stack),
// memory, and the file writer's steps. Names missing on an architecture are passed over.
// clang-format off
constexpr std::array allowed = {
    // the terminal, the signal pipe and the files' bytes
    "read", "readv", "write", "writev", "close", "lseek", "poll", "ppoll", "select", "pselect6", "fcntl",
    // the file writer: create, write, sync, then rename over the name or link under a free one
    "open", "openat", "fstat", "newfstatat", "stat", "lstat", "statx", "access", "faccessat", "faccessat2",
    "fsync", "fdatasync", "ftruncate", "flock", "rename", "renameat", "renameat2", "link", "linkat", "unlink",
    "unlinkat", "mkdir", "mkdirat", "chmod", "fchmod", "fchmodat", "umask",
    // memory (mmap and mprotect below: never executable)
    "brk", "munmap", "mremap", "madvise",
    // signals: handlers, masks, the signal stack, the wait for one
    "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "rt_sigpending", "rt_sigsuspend", "rt_sigtimedwait",
    "sigaltstack", "restart_syscall",
    // time
    "clock_gettime", "clock_getres", "gettimeofday", "time", "nanosleep", "clock_nanosleep",
    // the process itself
    "getpid", "gettid", "getppid", "getuid", "geteuid", "getgid", "getegid", "getrlimit", "futex",
    "sched_yield", "getrandom", "exit", "exit_group",
};

// The ways out of the program, refused with EPERM: a probe learns nothing, and the caller's
// session goes on. (Everything else that is not allowed raises SIGSYS instead.)
constexpr std::array refused = {
    "execve", "execveat", "fork", "vfork", "clone", "clone3", "socket", "socketpair", "connect", "bind",
    "listen", "accept", "accept4", "sendto", "sendmsg", "recvfrom", "recvmsg", "ptrace", "process_vm_readv",
    "process_vm_writev", "pkey_mprotect", "setrlimit", "prctl", "seccomp", "unshare", "setns", "memfd_create",
    "userfaultfd", "io_uring_setup", "bpf", "perf_event_open", "mount", "chroot", "pivot_root",
    "landlock_create_ruleset", "landlock_add_rule", "landlock_restrict_self", "keyctl", "add_key", "request_key",
};

// The terminal requests the program makes: its modes, its size, typed-ahead bytes, flushing and
// draining, the foreground group. TIOCSTI (typing into the terminal) is refused, anything else traps.
constexpr std::array<unsigned long, 10> terminalRequests = {TCGETS,     TCSETS, TCSETSW, TCSETSF, TIOCGWINSZ,
                                                            FIONREAD,   TCFLSH, TCSBRK,  TCXONC,  TIOCGPGRP};
// clang-format on

scmp_arg_cmp argument(unsigned int index, scmp_compare op, scmp_datum_t value, scmp_datum_t mask = 0) {
    // libseccomp compares `datum_a` and, for a masked comparison, takes `datum_a` as the mask.
    if (op == SCMP_CMP_MASKED_EQ) return scmp_arg_cmp{index, op, mask, value};
    return scmp_arg_cmp{index, op, value, 0};
}

class Filter {
public:
    Filter() : context_(seccomp_init(SCMP_ACT_TRAP)) {}
    ~Filter() {
        if (context_ != nullptr) seccomp_release(context_);
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    [[nodiscard]] bool valid() const { return context_ != nullptr && ok_; }

    void add(std::uint32_t action, std::string_view name, std::initializer_list<scmp_arg_cmp> conditions = {}) {
        const int number = seccomp_syscall_resolve_name(name.data());
        if (number == __NR_SCMP_ERROR || context_ == nullptr) return;
        const int added = seccomp_rule_add_array(context_, action, number, static_cast<unsigned int>(conditions.size()),
                                                 conditions.begin());
        if (added != 0) ok_ = false;
    }

    bool load() { return valid() && seccomp_load(context_) == 0; }

private:
    scmp_filter_ctx context_;
    bool ok_ = true;
};

constexpr std::uint32_t refusal = SCMP_ACT_ERRNO(EPERM);

}  // namespace

bool systemCallFilterAvailable() {
    // PR_GET_SECCOMP fails with EINVAL where the kernel has no seccomp at all; the filter mode
    // is then asked for by name.
    if (::prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0) return false;
    std::uint32_t action = SECCOMP_RET_ERRNO;
    return ::syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action) == 0;
}

bool filterSystemCalls() {
    Filter filter;
    for (const char* name : allowed) filter.add(SCMP_ACT_ALLOW, name);
    for (const char* name : refused) filter.add(refusal, name);

    // Memory that could be executed would let injected code run: mapped or protected so, refused.
    for (const char* name : {"mmap", "mprotect"}) {
        filter.add(SCMP_ACT_ALLOW, name, {argument(2, SCMP_CMP_MASKED_EQ, 0, PROT_EXEC)});
        filter.add(refusal, name, {argument(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC)});
    }
    // The request is an unsigned int to the kernel: only its low 32 bits count.
    for (const unsigned long request : terminalRequests) {
        filter.add(SCMP_ACT_ALLOW, "ioctl", {argument(1, SCMP_CMP_MASKED_EQ, request, 0xffffffffU)});
    }
    filter.add(refusal, "ioctl", {argument(1, SCMP_CMP_MASKED_EQ, TIOCSTI, 0xffffffffU)});
    // Signals to the program itself (raise(), the stop on Ctrl-Z, a fatal signal's second
    // delivery); to anyone else, refused. The program has one thread, whose id is its process id.
    const auto self = static_cast<scmp_datum_t>(::getpid());
    for (const char* name : {"kill", "tgkill", "tkill"}) {
        filter.add(SCMP_ACT_ALLOW, name, {argument(0, SCMP_CMP_EQ, self)});
        filter.add(refusal, name, {argument(0, SCMP_CMP_NE, self)});
    }
    // Limits may be read, not changed.
    filter.add(SCMP_ACT_ALLOW, "prlimit64", {argument(2, SCMP_CMP_EQ, 0)});
    filter.add(refusal, "prlimit64", {argument(2, SCMP_CMP_NE, 0)});
    return filter.load();
}

}  // namespace zorkat::confinement
