#include "SystemCallInjector.h"

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace zorkat::testing {

namespace {

constexpr unsigned long syscallInstruction = 0x050f;  // 0F 05, as a little-endian word's low bytes

std::runtime_error failure(const std::string& what) { return std::runtime_error(what + ": " + std::strerror(errno)); }

// Waits for the next stop of the tracee; its wait status.
int waitForStop(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, __WALL) < 0) {
        if (errno != EINTR) throw failure("waitpid");
    }
    return status;
}

}  // namespace

std::optional<std::string> SystemCallInjector::unavailable() {
#if !defined(__x86_64__)
    return "calls are injected on x86-64 only";
#else
    if (::geteuid() != 0) {
        return "attaching to the confined program needs root: it is not dumpable, so only "
               "CAP_SYS_PTRACE may trace it";
    }
    return std::nullopt;
#endif
}

SystemCallInjector::SystemCallInjector(pid_t pid) : pid_(pid) {
#if defined(__x86_64__)
    if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) throw failure("PTRACE_SEIZE");
    attached_ = true;
    // Stopped where it waits for a key: inside a system call, just after its instruction. It may
    // be elsewhere for a moment (painting the blink): then it is let go and stopped again.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0) throw failure("PTRACE_INTERRUPT");
        const int status = waitForStop(pid);
        if (!WIFSTOPPED(status)) {
            attached_ = false;
            throw std::runtime_error("the program ended while being attached");
        }
        if (::ptrace(PTRACE_GETREGS, pid, nullptr, &saved_) != 0) throw failure("PTRACE_GETREGS");
        errno = 0;
        const long word = ::ptrace(PTRACE_PEEKTEXT, pid, saved_.rip - 2, nullptr);
        if (errno == 0 && (static_cast<unsigned long>(word) & 0xffff) == syscallInstruction &&
            static_cast<long>(saved_.orig_rax) >= 0) {
            nextPlace_ = (saved_.rsp - 4096) & ~0xfUL;
            return;
        }
        // A signal that stopped it meanwhile goes on to the program (not the stop of the interrupt).
        const bool interrupted = (status >> 16) != 0;
        const int signal = interrupted || WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        if (::ptrace(PTRACE_CONT, pid, nullptr, signal) != 0) throw failure("PTRACE_CONT");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::ptrace(PTRACE_DETACH, pid, nullptr, 0);
    attached_ = false;
    throw std::runtime_error("the program was never found waiting in a system call");
#else
    throw std::runtime_error("calls are injected on x86-64 only");
#endif
}

SystemCallInjector::~SystemCallInjector() {
    if (!attached_) return;
#if defined(__x86_64__)
    // With the registers of the interrupted wait back, the kernel restarts the wait itself.
    ::ptrace(PTRACE_SETREGS, pid_, nullptr, &saved_);
    ::ptrace(PTRACE_DETACH, pid_, nullptr, pendingSignal_);
#endif
}

CallResult SystemCallInjector::call(long number, std::array<unsigned long, 6> arguments) {
    CallResult result;
#if defined(__x86_64__)
    user_regs_struct regs = saved_;
    regs.rip = saved_.rip - 2;
    regs.rax = static_cast<unsigned long>(number);
    regs.orig_rax = static_cast<unsigned long>(-1L);  // no restart of the interrupted wait meanwhile
    regs.rdi = arguments[0];
    regs.rsi = arguments[1];
    regs.rdx = arguments[2];
    regs.r10 = arguments[3];
    regs.r8 = arguments[4];
    regs.r9 = arguments[5];
    if (::ptrace(PTRACE_SETREGS, pid_, nullptr, &regs) != 0) throw failure("PTRACE_SETREGS");
    if (::ptrace(PTRACE_SINGLESTEP, pid_, nullptr, nullptr) != 0) throw failure("PTRACE_SINGLESTEP");
    const int status = waitForStop(pid_);
    if (!WIFSTOPPED(status)) throw std::runtime_error("the program ended during a call");
    if (WSTOPSIG(status) != SIGTRAP) {
        result.signal = WSTOPSIG(status);
        pendingSignal_ = result.signal;
        return result;
    }
    if (::ptrace(PTRACE_GETREGS, pid_, nullptr, &regs) != 0) throw failure("PTRACE_GETREGS");
    result.value = static_cast<long>(regs.rax);
#else
    static_cast<void>(number);
    static_cast<void>(arguments);
#endif
    return result;
}

unsigned long SystemCallInjector::place(std::string_view bytes) {
    std::string text(bytes);
    text.resize((text.size() / sizeof(long) + 1) * sizeof(long), '\0');
    nextPlace_ -= text.size();
    const unsigned long at = nextPlace_;
    for (std::size_t offset = 0; offset < text.size(); offset += sizeof(long)) {
        long word = 0;
        std::memcpy(&word, text.data() + offset, sizeof word);
        if (::ptrace(PTRACE_POKEDATA, pid_, at + offset, word) != 0) throw failure("PTRACE_POKEDATA");
    }
    nextPlace_ -= 16;
    return at;
}

unsigned long SystemCallInjector::stackPage() const {
#if defined(__x86_64__)
    return saved_.rsp & ~0xfffUL;
#else
    return 0;
#endif
}

void SystemCallInjector::deliverPendingSignal() {
    if (!attached_) return;
#if defined(__x86_64__)
    // The single step's own trap is still queued behind the signal: it is taken and dropped
    // here, so that only the signal reaches the program.
    ::ptrace(PTRACE_SETREGS, pid_, nullptr, &saved_);
    if (::ptrace(PTRACE_CONT, pid_, nullptr, 0) == 0) {
        int status = 0;
        for (int waited = 0; waited < 200 && ::waitpid(pid_, &status, __WALL | WNOHANG) == 0; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!WIFSTOPPED(status) && ::ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr) == 0) {
            static_cast<void>(waitForStop(pid_));  // no trap came: stopped again to be detached
        }
    }
#endif
    ::ptrace(PTRACE_DETACH, pid_, nullptr, pendingSignal_);
    attached_ = false;
}

void SystemCallInjector::detachWithStackAt(unsigned long address) {
    if (!attached_) return;
#if defined(__x86_64__)
    user_regs_struct broken = saved_;
    broken.rsp = address;
    ::ptrace(PTRACE_SETREGS, pid_, nullptr, &broken);
#else
    static_cast<void>(address);
#endif
    ::ptrace(PTRACE_DETACH, pid_, nullptr, 0);
    attached_ = false;
}

}  // namespace zorkat::testing
