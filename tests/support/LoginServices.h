#pragma once
// The real login services of the hosting recipes (OpenSSH's sshd, inetutils' telnetd under inetd or
// socket activation), run on 127.0.0.1 with configuration of their own in a scratch directory, for
// tests and benchmarks to call the installed program through them. Nothing of the system's own
// services is touched. Linux only (processes are looked up in /proc); most of it needs root.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorkat::testing {

using Replacements = std::vector<std::pair<std::string, std::string>>;

struct Finished {
    int status = -1;     // the exit status, or 128 + the signal that ended it
    std::string output;  // standard output and error together
};
// Runs a command to its end, without a shell.
Finished runCommand(const std::vector<std::string>& command);

// Why the services cannot be run here (not root, a program missing), or nothing.
std::optional<std::string> servicesUnavailable(std::initializer_list<const char*> programs);

std::string readWholeFile(const std::filesystem::path& path);
void writeWholeFile(const std::filesystem::path& path, const std::string& text);
// `text` with every occurrence of each `from` replaced by its `to`, each of which must occur.
std::string replaced(std::string text, const Replacements& replacements);

// The program and its example files as `cmake --install` lays them out under `prefix`.
struct InstalledCopy {
    std::filesystem::path program;
    std::filesystem::path examples;  // share/doc/zorkat-app/examples
};
InstalledCopy installInto(const std::filesystem::path& buildDirectory, const std::filesystem::path& prefix);

// A copy of an installed wrapper with the settings at its top changed, as the recipes tell the
// sysop to make one. The copy keeps the installed file's mode, as `cp` does.
void copyWrapper(const std::filesystem::path& installed, const std::filesystem::path& copy,
                 const Replacements& settings);

// A system user of its own for the sessions, with a login shell and `home`, which is created for
// it. Removed at the end, after every process it still has is killed.
class ThrowawayUser {
public:
    explicit ThrowawayUser(const std::filesystem::path& home);
    ~ThrowawayUser();
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;

    // Gives `directory` (created if missing) to the user, as a sysop does for the service's files.
    void own(const std::filesystem::path& directory) const;

    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The processes of a user; the children of a process.
std::vector<pid_t> processesOf(uid_t user);
std::vector<pid_t> childrenOf(pid_t parent);
// Waits until `done` holds, checking now and then; false if it never did within `timeout`.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// A daemon in the foreground, in a process group of its own, its output in `log`; the group is
// killed at the end.
class Daemon {
public:
    Daemon(const std::vector<std::string>& command, const std::filesystem::path& log);
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] bool running();
    [[nodiscard]] std::string log() const { return readWholeFile(log_); }

private:
    pid_t pid_ = -1;
    std::filesystem::path log_;
};

// A TCP port on 127.0.0.1 that nothing listens on at the moment.
int freeLoopbackPort();
// Waits until something accepts connections on 127.0.0.1:`port`.
bool acceptsConnections(int port, std::chrono::milliseconds timeout);

// A daemon listening on 127.0.0.1, and its port.
struct Listening {
    std::unique_ptr<Daemon> daemon;
    int port = 0;
};
// Starts the daemon that `command` gives for a free port and waits until it accepts connections;
// takes another port if another process took that one first (tests run side by side).
Listening startListening(const std::function<std::vector<std::string>(int port)>& command,
                         const std::filesystem::path& log);

// sshd on 127.0.0.1 with a host key and configuration of its own under `directory`: the recipe's
// Match block appended to a configuration that admits one client key. `extra` goes before the
// Match block (e.g. limits for many callers at once).
class SshService {
public:
    SshService(const std::filesystem::path& directory, const std::string& matchBlock, const std::string& extra = {});

    // The client's command line for `user`, a terminal forced and no configuration of the caller's.
    [[nodiscard]] std::vector<std::string> clientArguments(const std::string& user) const;
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] Daemon& daemon() { return *daemon_; }

private:
    std::filesystem::path clientKey_;
    int port_ = 0;
    std::unique_ptr<Daemon> daemon_;
};

// Splits a command line as a unit file's ExecStart= or an inetd.conf line has it: at blanks, no quotes.
std::vector<std::string> splitAtBlanks(const std::string& line);

}  // namespace zorkat::testing
