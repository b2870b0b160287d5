#pragma once
// Makes a running program make system calls of the test's choosing, as an attacker who had taken
// over its code would: attached with ptrace while it waits for a key, the program's own `syscall`
// instruction runs with the test's registers, in the program's confinement, and everything is put
// back afterwards. (gdb's calls into a program do the same; gdb 13 cannot restore the registers of
// processors with AMX state, so the test does it itself.) x86-64 Linux only.
#include <sys/types.h>
#include <sys/user.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zorkat::testing {

// What a call came back with: its return value (a negative errno on failure), or the signal that
// stopped it instead (SIGSYS from a seccomp filter's trap).
struct CallResult {
    long value = 0;
    int signal = 0;
};

class SystemCallInjector {
public:
    // Why calls cannot be injected here (another processor, not allowed to attach), or nothing.
    static std::optional<std::string> unavailable();

    // Attaches and stops the program in its wait for a key. Throws std::runtime_error on failure.
    explicit SystemCallInjector(pid_t pid);
    // Puts the registers back and lets the program go on where it was, unless a call ended it.
    ~SystemCallInjector();
    SystemCallInjector(const SystemCallInjector&) = delete;
    SystemCallInjector& operator=(const SystemCallInjector&) = delete;

    CallResult call(long number, std::array<unsigned long, 6> arguments = {});
    // Copies `bytes` (a NUL is added) into the program's memory, beneath its stack, where the call
    // can read it; the address.
    unsigned long place(std::string_view bytes);
    // An address on a page of the program's stack (page-aligned).
    [[nodiscard]] unsigned long stackPage() const;
    // After a call stopped by a signal: detaches and hands the program that signal.
    void deliverPendingSignal();
    // Detaches with the stack pointer at `address`, as after a stack overflow: the program's
    // next use of its stack faults.
    void detachWithStackAt(unsigned long address);

private:
    pid_t pid_;
    user_regs_struct saved_{};
    unsigned long nextPlace_ = 0;
    int pendingSignal_ = 0;
    bool attached_ = false;
};

}  // namespace zorkat::testing
