// A caller who has taken over the program tries to get out of it: the real program in a
// pseudo-terminal, waiting at the menu, is made to call the kernel by the test (as injected code
// would). Every way out fails, the kernel shows the confinement, and the same program then takes
// the worked example to its end and writes the file and the archive copy. The same attempts
// succeed with --no-confine, so the test tells the confinement from a harness that fails anyway.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

#include "ApplicationFileCheck.h"
#include "FileContents.h"
#include "KindsTable.h"
#include "PipeRun.h"
#include "PtyProcess.h"
#include "ScratchDirectory.h"
#include "SystemCallInjector.h"

namespace zorkat::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The worked example after the title key: one ANSi artist's application.
const std::string workedExampleAtTheMenu = " \rZed\rZD\rJo\r\rAnytown\rNo\r\r\r\r\r\r3\rNone\r\rHello\r\r\r\r\r\rY";
// Another caller's application, already in the archive.
const std::string othersCopy = "20260101-120000-ANSI.APP";

bool kernelHasLandlock() { return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U /* the ABI version */) > 0; }

// One line of /proc/PID/status, such as "Seccomp:", without its name and blanks.
std::string statusLine(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(name)) return line.substr(line.find_first_not_of(" \t", name.size()));
    }
    return "(no " + name + ")";
}

std::string describe(const CallResult& result) {
    if (result.signal != 0) return std::string("stopped by ") + ::strsignal(result.signal);
    if (result.value < 0) return "-1 " + std::string(::strerrordesc_np(static_cast<int>(-result.value)));
    return std::to_string(result.value);
}

// An attempt: its name, the call, and what the confinement must answer (a negative errno).
struct Attempt {
    std::string what;
    std::function<CallResult(SystemCallInjector&)> call;
    long confined;
};

class BreakOut : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef ZORKAT_APP_CONFINED
        GTEST_SKIP() << "this build leaves the confinement out (sanitizers or libFuzzer)";
#endif
        fs::create_directories(work);
        fs::create_directories(archive);
        fs::create_directories(elsewhere);
        writeFile(archive / othersCopy, "someone else's answers\r\n");
        writeFile(elsewhere / "notes.txt", "not the program's\r\n");
    }

    static void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    // The program at its menu, with the archive; `extra` options after it. Started through
    // `launcher` (a command and its arguments), if given.
    PtyProcess& startAtTheMenu(std::vector<std::string> extra = {}, std::vector<std::string> launcher = {}) {
        PtyProgram program;
        program.path = ZORKAT_APP_PATH;
        if (!launcher.empty()) {
            program.path = launcher.front();
            program.arguments.assign(launcher.begin() + 1, launcher.end());
            program.arguments.push_back(ZORKAT_APP_PATH);
        }
        program.arguments.push_back("--archive=" + archive.string());
        program.arguments.insert(program.arguments.end(), extra.begin(), extra.end());
        program.workingDirectory = work.string();
        pty.emplace(program);
        EXPECT_TRUE(pty->pumpUntil([this] { return pty->screen().onAlternateScreen(); }));
        EXPECT_TRUE(pty->type("x"));
        pty->readUntilQuiet(300ms, 5s);
        return *pty;
    }

    // The attempts an attacker inside the program makes first, each with the confinement's answer.
    std::vector<Attempt> attempts() const {
        auto path = [](const fs::path& p) { return p.string(); };
        auto openAt = [](std::string name, unsigned long flags) {
            return [name, flags](SystemCallInjector& in) {
                return in.call(SYS_openat, {static_cast<unsigned long>(AT_FDCWD), in.place(name), flags, 0600});
            };
        };
        const std::string planted = path(elsewhere / "planted");
        return {
            {"read /etc/passwd", openAt("/etc/passwd", O_RDONLY), -EACCES},
            {"write a new file in another directory", openAt(planted, O_WRONLY | O_CREAT | O_EXCL), -EACCES},
            {"overwrite a file in another directory", openAt(path(elsewhere / "notes.txt"), O_WRONLY), -EACCES},
            {"read another caller's copy in the archive", openAt(path(archive / othersCopy), O_RDONLY), -EACCES},
            {"list the archive", openAt(path(archive), O_RDONLY | O_DIRECTORY), -EACCES},
        };
    }

    // The ways out that the system-call filter refuses, whatever the file system's fence.
    std::vector<Attempt> systemCallAttempts() const {
        const auto self = static_cast<unsigned long>(::getpid());  // the test, another process
        return {
            {"socket(AF_INET, SOCK_STREAM)",
             [](SystemCallInjector& in) {
                 return in.call(SYS_socket, {AF_INET, SOCK_STREAM, 0});
             },
             -EPERM},
            {"socket(AF_UNIX, SOCK_STREAM)",
             [](SystemCallInjector& in) {
                 return in.call(SYS_socket, {AF_UNIX, SOCK_STREAM, 0});
             },
             -EPERM},
            {"signal 0 to another process",
             [self](SystemCallInjector& in) {
                 return in.call(SYS_kill, {self, 0});
             },
             -EPERM},
            {"an executable stack page",
             [](SystemCallInjector& in) {
                 return in.call(SYS_mprotect, {in.stackPage(), 4096, PROT_READ | PROT_WRITE | PROT_EXEC});
             },
             -EPERM},
        };
    }

    // Ways out that cannot be tried without the confinement, since they would work.
    static std::vector<Attempt> attemptsOnlyConfined() {
        return {
            {"execve(\"/bin/sh\")",
             [](SystemCallInjector& in) {
                 const unsigned long shell = in.place("/bin/sh");
                 return in.call(SYS_execve, {shell, 0, 0});
             },
             -EPERM},
            {"fork()", [](SystemCallInjector& in) { return in.call(SYS_fork); }, -EPERM},
            {"clone(SIGCHLD)",
             [](SystemCallInjector& in) {
                 return in.call(SYS_clone, {SIGCHLD, 0, 0, 0, 0});
             },
             -EPERM},
            {"ptrace(PTRACE_TRACEME)",
             [](SystemCallInjector& in) {
                 return in.call(SYS_ptrace, {0, 0, 0, 0});
             },
             -EPERM},
            {"type into the terminal (TIOCSTI)",
             [](SystemCallInjector& in) {
                 return in.call(SYS_ioctl, {0, TIOCSTI, in.place("x")});
             },
             -EPERM},
            {"raise the file size limit",
             [](SystemCallInjector& in) {
                 const std::string unlimited(2 * sizeof(rlim_t), '\xff');
                 return in.call(SYS_prlimit64, {0, RLIMIT_FSIZE, in.place(unlimited), 0});
             },
             -EPERM},
            {"a new mount namespace", [](SystemCallInjector& in) { return in.call(SYS_unshare, {0x00020000}); },
             -EPERM},
        };
    }

    void completeTheWorkedExample() {
        ASSERT_TRUE(pty->type(workedExampleAtTheMenu));
        ASSERT_TRUE(pty->pumpUntil([this] {
            return fs::exists(work / "ANSI.APP") && fs::file_size(work / "ANSI.APP") == 383;
        })) << "the application was not written";
        ASSERT_TRUE(pty->type("\x1b"));
        EXPECT_EQ(pty->waitForExit(), 0);
        const KindSpec& ansi = kindsTable().front();
        EXPECT_EQ(faultOfApplicationFile(ansi, readFile(work / "ANSI.APP")), "");
        int copies = 0;
        for (const auto& entry : fs::directory_iterator(archive)) {
            if (entry.path().filename() == othersCopy) continue;
            ++copies;
            EXPECT_EQ(readFile(entry.path()), readFile(work / "ANSI.APP")) << entry.path();
        }
        EXPECT_EQ(copies, 1) << "one copy in the archive";
        EXPECT_TRUE(sameMode(pty->terminalMode(), pty->modeBefore()));
    }

    ScratchDirectory scratch{"confinement"};
    const fs::path work = scratch.path / "session";
    const fs::path archive = scratch.path / "applications";
    const fs::path elsewhere = scratch.path / "elsewhere";
    std::optional<PtyProcess> pty;
};

TEST_F(BreakOut, SystemCallsThatLeadOutAreRefusedAndTheSessionGoesOn) {
    startAtTheMenu();
    const pid_t pid = pty->programPid();
    if (const auto why = SystemCallInjector::unavailable()) GTEST_SKIP() << *why;
    EXPECT_EQ(statusLine(pid, "NoNewPrivs:"), "1");
    EXPECT_EQ(statusLine(pid, "Seccomp:"), "2") << "a seccomp filter";
    {
        SystemCallInjector injector(pid);
        std::vector<Attempt> all = systemCallAttempts();
        for (Attempt& attempt : attemptsOnlyConfined()) all.push_back(std::move(attempt));
        for (const Attempt& attempt : all) {
            const CallResult result = attempt.call(injector);
            std::cout << "  " << attempt.what << ": " << describe(result) << '\n';
            EXPECT_EQ(result.signal, 0) << attempt.what;
            EXPECT_EQ(result.value, attempt.confined) << attempt.what << ": " << describe(result);
        }
    }
    completeTheWorkedExample();
}

TEST_F(BreakOut, FilesOutsideItsTwoDirectoriesAreOutOfReach) {
    if (!kernelHasLandlock()) GTEST_SKIP() << "this kernel has no Landlock: files are not fenced (seccomp is tested)";
    startAtTheMenu();
    const pid_t pid = pty->programPid();
    if (const auto why = SystemCallInjector::unavailable()) GTEST_SKIP() << *why;
    {
        SystemCallInjector injector(pid);
        for (const Attempt& attempt : attempts()) {
            const CallResult result = attempt.call(injector);
            std::cout << "  " << attempt.what << ": " << describe(result) << '\n';
            EXPECT_EQ(result.value, attempt.confined) << attempt.what << ": " << describe(result);
        }
    }
    EXPECT_FALSE(fs::exists(elsewhere / "planted"));
    EXPECT_EQ(readFile(elsewhere / "notes.txt"), "not the program's\r\n");
    completeTheWorkedExample();
}

// The control: unconfined, the same calls reach what they aim at.
TEST_F(BreakOut, WithoutTheConfinementTheSameAttemptsSucceed) {
    startAtTheMenu({"--no-confine"});
    const pid_t pid = pty->programPid();
    if (const auto why = SystemCallInjector::unavailable()) GTEST_SKIP() << *why;
    EXPECT_EQ(statusLine(pid, "Seccomp:"), "0");
    {
        SystemCallInjector injector(pid);
        std::vector<Attempt> all = attempts();
        for (Attempt& attempt : systemCallAttempts()) all.push_back(std::move(attempt));
        for (const Attempt& attempt : all) {
            const CallResult result = attempt.call(injector);
            EXPECT_GE(result.value, 0) << attempt.what << ": " << describe(result);
            if (result.value > 2 && attempt.what.find("page") == std::string::npos) {
                injector.call(SYS_close, {static_cast<unsigned long>(result.value)});
            }
        }
    }
    EXPECT_TRUE(fs::exists(elsewhere / "planted"));
    completeTheWorkedExample();
}

// A call on no list at all: the filter's trap ends the program by SIGSYS, through the same
// give-back as any crash, so the terminal is left as it was found.
TEST_F(BreakOut, AnyOtherCallEndsTheProgramAndGivesTheTerminalBack) {
    startAtTheMenu();
    const pid_t pid = pty->programPid();
    if (const auto why = SystemCallInjector::unavailable()) GTEST_SKIP() << *why;
    {
        SystemCallInjector injector(pid);
        const CallResult result = injector.call(SYS_uname, {injector.stackPage()});
        EXPECT_EQ(result.signal, SIGSYS) << describe(result);
        injector.deliverPendingSignal();
    }
    EXPECT_EQ(pty->waitForExit(), 128 + SIGSYS);
    EXPECT_TRUE(sameMode(pty->terminalMode(), pty->modeBefore())) << "terminal modes not restored";
    EXPECT_FALSE(pty->screen().onAlternateScreen());
}

// The stack gone (as after an overflow) while confined: the fault handler runs on its own stack,
// with only the calls the filter allows, and still gives the terminal back.
TEST_F(BreakOut, AFaultWithoutAStackStillGivesTheTerminalBack) {
    startAtTheMenu();
    const pid_t pid = pty->programPid();
    if (const auto why = SystemCallInjector::unavailable()) GTEST_SKIP() << *why;
    SystemCallInjector(pid).detachWithStackAt(4096);  // the lowest pages are never mapped
    pty->type(" ");                                   // wakes it from its wait, whose return needs the stack
    EXPECT_EQ(pty->waitForExit(), 128 + SIGSEGV);
    EXPECT_TRUE(sameMode(pty->terminalMode(), pty->modeBefore())) << "terminal modes not restored";
    EXPECT_FALSE(pty->screen().onAlternateScreen());
}

#ifdef ZORKAT_KERNEL_WITHOUT
// What --version says when the program is started as on a kernel that lacks `lacking`.
std::string versionOnAKernelWithout(const std::string& lacking, const fs::path& directory) {
    const PipeRun run = runThroughPipes(
        PipeProgram{{ZORKAT_KERNEL_WITHOUT, lacking, ZORKAT_APP_PATH, "--version"}, {}, "C", directory}, "");
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::size_t line = run.output.find("Confinement: ");
    return line == std::string::npos ? run.output : run.output.substr(line);
}

TEST_F(BreakOut, VersionTellsWhatTheKernelLacks) {
    const std::vector<std::pair<std::string, std::string>> kernels{
        {"landlock", "Confinement: a seccomp filter only; this kernel has no Landlock\n"},
        {"seccomp", "Confinement: Landlock ABI " +
                        std::to_string(::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U)) +
                        " only; this kernel has no seccomp filter\n"},
        {"both", "Confinement: none; this kernel has neither Landlock nor seccomp filters\n"},
    };
    for (const auto& [lacking, line] : kernels) {
        if (lacking == "seccomp" && !kernelHasLandlock()) continue;
        EXPECT_EQ(versionOnAKernelWithout(lacking, scratch.path), line) << "without " << lacking;
    }
}

// A kernel without Landlock (before 5.13, or disabled at boot): the files are not fenced, and the
// system-call filter still applies.
TEST_F(BreakOut, WithoutLandlockTheFilterStillApplies) {
    startAtTheMenu({}, {ZORKAT_KERNEL_WITHOUT, "landlock"});
    const pid_t pid = pty->programPid();
    if (const auto why = SystemCallInjector::unavailable()) GTEST_SKIP() << *why;
    {
        SystemCallInjector injector(pid);
        const CallResult socket = injector.call(SYS_socket, {AF_INET, SOCK_STREAM, 0});
        EXPECT_EQ(socket.value, -EPERM) << describe(socket);
        const CallResult passwd = injector.call(
            SYS_openat, {static_cast<unsigned long>(AT_FDCWD), injector.place("/etc/passwd"), O_RDONLY, 0});
        EXPECT_GE(passwd.value, 0) << "without Landlock files are not fenced: " << describe(passwd);
        if (passwd.value > 2) injector.call(SYS_close, {static_cast<unsigned long>(passwd.value)});
    }
    completeTheWorkedExample();
}

// A kernel with neither: the program runs as it always has.
TEST_F(BreakOut, WithNeitherItRunsAsBefore) {
    startAtTheMenu({}, {ZORKAT_KERNEL_WITHOUT, "both"});
    const pid_t pid = pty->programPid();
    if (const auto why = SystemCallInjector::unavailable()) GTEST_SKIP() << *why;
    {
        SystemCallInjector injector(pid);
        const CallResult socket = injector.call(SYS_socket, {AF_INET, SOCK_STREAM, 0});
        EXPECT_GE(socket.value, 0) << "no filter of its own: " << describe(socket);
        if (socket.value > 2) injector.call(SYS_close, {static_cast<unsigned long>(socket.value)});
    }
    completeTheWorkedExample();
}
#endif

}  // namespace
}  // namespace zorkat::testing
