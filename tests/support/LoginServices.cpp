/*
 * Provides the Linux process, user and network scaffolding that tests of the login services need.
 * It runs commands and captures their output, installs the built program, edits the defaults of a
 * copied wrapper script, creates and removes a throwaway system user, and starts daemons on a free
 * loopback port. runCommand underlies cmake, useradd, userdel, ssh-keygen and sshd -t. Daemon owns
 * one background process group and ends it when destroyed. startListening pairs a fresh port with
 * a Daemon and tries a new port when the daemon exits before listening. SshService makes keys and
 * a configuration and starts sshd through startListening.
 */
#include "LoginServices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ChildProcess.h"

namespace zorkat::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Retries waitpid when a signal interrupts it, then turns the wait status into a shell-style
// number through statusOf.
int waitForChild(pid_t child) {
    int waited = 0;
    while (waitpid(child, &waited, 0) < 0 && errno == EINTR) {
    }
    return statusOf(waited);
}

// A line of /proc/PID/status such as "Uid:" or "PPid:", its first number; -1 if the process is gone.
long statusField(const fs::path& process, std::string_view field) {
    // Once the process is gone, the file does not open, getline fails at once, and the function
    // returns -1. stol skips the blanks after the field name and stops at the first number, which
    // on the "Uid:" line is the real uid.
    std::ifstream status(process / "status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) return std::stol(line.substr(field.size()));
    }
    return -1;
}

template <typename Matches>
std::vector<pid_t> processesWhere(Matches matches) {
    std::vector<pid_t> found;
    std::error_code ignored;
    // An error opening /proc is ignored and gives an empty list; only entries whose names are all
    // digits are processes.
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (matches(entry.path())) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

}  // namespace

Finished runCommand(const std::vector<std::string>& command) {
    int output[2];
    // Both ends are close-on-exec; the child's dup2 copies are not, so only stdout and stderr
    // reach the command. The read below then sees end-of-file once the command and its descendants
    // close them.
    if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    std::vector<char*> argv = pointersTo(command);
    const pid_t child = fork();
    if (child == 0) {
        // Stdin comes from /dev/null, so a command can never wait on the test's own input.
        const int input = open("/dev/null", O_RDONLY);
        dup2(input, 0);
        dup2(output[1], 1);
        dup2(output[1], 2);
        execvp(argv[0], argv.data());
        // 127 is the shell's status for a command that could not be run.
        _exit(127);
    }
    // The parent must drop its write end, or read would never return 0 and the loop would not end.
    close(output[1]);
    Finished finished;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got > 0) {
            finished.output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(output[0]);
    // If fork failed, the write end was already closed, so the read sees end-of-file at once and
    // the status is -1.
    finished.status = child < 0 ? -1 : waitForChild(child);
    return finished;
}

std::optional<std::string> servicesUnavailable(std::initializer_list<const char*> programs) {
    if (geteuid() != 0) return "needs root: the login services switch to a user of their own";
    for (const char* program : programs) {
        // Checks that each given path is executable and names the first one that is not.
        if (access(program, X_OK) != 0) {
            return std::string(program) + " is missing (scripts/prerequisites.sh test installs it)";
        }
    }
    return std::nullopt;
}

std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeWholeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open or write leaves the stream failed, so flush reports both.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Each key must occur at least once, or this throws; keys are applied in list order, so a later
// key is looked for in the already replaced text.
std::string replaced(std::string text, const Replacements& replacements) {
    for (const auto& [from, to] : replacements) {
        std::size_t at = text.find(from);
        if (at == std::string::npos) throw std::runtime_error("'" + from + "' not found in:\n" + text);
        // The search resumes after the inserted text, so a replacement that contains its key does
        // not loop: replacing "a" with "aa" in "aba" gives "aabaa".
        for (; at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    }
    return text;
}

InstalledCopy installInto(const fs::path& buildDirectory, const fs::path& prefix) {
    const Finished install =
        runCommand({ZORKAT_CMAKE_COMMAND, "--install", buildDirectory.string(), "--prefix", prefix.string()});
    if (install.status != 0) throw std::runtime_error("cmake --install failed:\n" + install.output);
    // Looks under games first and falls back to bin when the install put the program there.
    InstalledCopy copy{prefix / "games" / "zorkat-app", prefix / "share" / "doc" / "zorkat-app" / "examples"};
    if (!fs::exists(copy.program)) copy.program = prefix / "bin" / "zorkat-app";
    return copy;
}

void copyWrapper(const fs::path& installed, const fs::path& copy, const Replacements& settings) {
    fs::create_directories(copy.parent_path());
    fs::copy_file(installed, copy, fs::copy_options::overwrite_existing);  // with its permission bits
    Replacements lines;
    // Collects one replacement per setting and applies them all in one pass at the end. For
    // example, NAME=X with value "new" turns ': "${X:=old}"' into ': "${X:=new}"'.
    for (const auto& [name, value] : settings) {
        // The settings read ': "${NAME:=default}"'; the default is replaced up to its closing brace.
        const std::string text = readWholeFile(copy);
        const std::string head = ": \"${" + name + ":=";
        const std::size_t at = text.find(head);
        if (at == std::string::npos) throw std::runtime_error("no setting " + name + " in " + installed.string());
        const std::size_t end = text.find('}', at);
        lines.emplace_back(text.substr(at, end + 1 - at), head + value + "}");
    }
    writeWholeFile(copy, replaced(readWholeFile(copy), lines));
}

// The name carries the test process's pid, so concurrent test runs get distinct users.
ThrowawayUser::ThrowawayUser(const fs::path& home) : name("zkt" + std::to_string(getpid())) {
    // useradd takes a lock on /etc/passwd and gives up at once when another holds it: try again.
    Finished added;
    // Up to 50 tries, 200 ms apart, which is about 10 seconds.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // '*': no password, but not locked ('!'), which sshd without PAM would refuse even for a key.
        added = runCommand({"useradd", "--system", "--user-group", "--shell", "/bin/sh", "--home-dir", home.string(),
                            "--password", "*", name});
        if (added.status == 0) break;
        std::this_thread::sleep_for(200ms);
    }
    if (added.status != 0) throw std::runtime_error("useradd failed:\n" + added.output);
    const passwd* entry = getpwnam(name.c_str());
    if (entry == nullptr) throw std::runtime_error("no user " + name + " after useradd");
    uid = entry->pw_uid;
    gid = entry->pw_gid;
    // Creates the home directory and gives it to the new user and group.
    own(home);
}

ThrowawayUser::~ThrowawayUser() {
    // Kills every process still running under the user's uid, in rounds of up to 50, until none is
    // left, so that userdel below finds no running processes.
    for (int round = 0; round < 50; ++round) {
        const std::vector<pid_t> left = processesOf(uid);
        if (left.empty()) break;
        for (const pid_t process : left) kill(process, SIGKILL);
        std::this_thread::sleep_for(100ms);
    }
    // The destructor does not throw; if userdel still fails after about 10 seconds, the user is
    // left in place.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (runCommand({"userdel", name}).status == 0) break;
        std::this_thread::sleep_for(200ms);
    }
}

void ThrowawayUser::own(const fs::path& directory) const {
    fs::create_directories(directory);
    if (chown(directory.c_str(), uid, gid) != 0) throw std::runtime_error("chown " + directory.string());
}

std::vector<pid_t> processesOf(uid_t user) {
    // statusField reads the first number on the "Uid:" line, which is the real uid.
    return processesWhere([user](const fs::path& process) { return statusField(process, "Uid:") == long{user}; });
}

std::vector<pid_t> childrenOf(pid_t parent) {
    return processesWhere([parent](const fs::path& process) { return statusField(process, "PPid:") == parent; });
}

// Polls done every 50 ms and checks it before the deadline, so a zero timeout still makes exactly
// one check.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
}

Daemon::Daemon(const std::vector<std::string>& command, const fs::path& log) : log_(log) {
    std::vector<char*> argv = pointersTo(command);
    // Opened before fork so the child can dup2 it; close-on-exec keeps the original descriptor
    // itself out of the daemon.
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFd < 0) throw std::runtime_error("cannot create " + log.string());
    pid_ = fork();
    if (pid_ == 0) {
        // Its own process group lets the destructor's kill(-pid_) reach the daemon and every child
        // it forks.
        setpgid(0, 0);
        // A test or benchmark killed outright takes the daemon with it (while it keeps its user).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int input = open("/dev/null", O_RDONLY);
        dup2(input, 0);
        dup2(logFd, 1);
        dup2(logFd, 2);
        // execv does not search PATH, so command[0] must be a path.
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(logFd);
    if (pid_ < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    setpgid(pid_, pid_);  // also here, so the group exists whichever side runs first
}

// Reaps an exited child without blocking and sets pid_ to -1, so later calls and the destructor
// never signal a pid that is no longer this daemon's.
bool Daemon::running() {
    if (pid_ < 0) return false;
    int waited = 0;
    if (waitpid(pid_, &waited, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

Daemon::~Daemon() {
    if (!running()) return;
    // SIGTERM goes to the whole group first; after 5 seconds without an exit, SIGKILL follows and
    // a blocking wait reaps the child.
    kill(-pid_, SIGTERM);
    if (!waitFor([this] { return !running(); }, 5s)) {
        kill(-pid_, SIGKILL);
        waitForChild(pid_);
    }
}

// Binds port 0, left by the zeroed address, so the kernel picks a free port, then reads back which
// one it chose. The port is only free at that moment; another process may take it before the
// daemon binds it, and startListening's retry covers that case.
int freeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free port on 127.0.0.1: " + std::string(std::strerror(errno)));
    }
    close(probe);
    return ntohs(address.sin_port);
}

bool acceptsConnections(int port, std::chrono::milliseconds timeout) {
    return waitFor(
        [port] {
            // Makes a fresh socket for each try; a refused connect, or a failed socket call,
            // counts as not accepting.
            const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            const bool accepted = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(probe);
            return accepted;
        },
        timeout);
}

Listening startListening(const std::function<std::vector<std::string>(int port)>& command, const fs::path& log) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A failed attempt's Listening is destroyed at the end of the iteration, and its Daemon
        // destructor stops the process before the next port is tried.
        Listening listening;
        listening.port = freeLoopbackPort();
        listening.daemon = std::make_unique<Daemon>(command(listening.port), log);
        Daemon& daemon = *listening.daemon;
        const int port = listening.port;
        // Waits up to 30 seconds for the port to accept, or for the daemon to exit, whichever
        // comes first.
        waitFor([&] { return acceptsConnections(port, 0ms) || !daemon.running(); }, 30s);
        if (daemon.running() && acceptsConnections(port, 0ms)) return listening;
        if (daemon.running()) break;  // up, but not listening: no other port would help
    }
    // Reached after five exits, or after a daemon that runs without listening; the daemon's log is
    // included in the message.
    throw std::runtime_error("the daemon does not listen on 127.0.0.1:\n" + readWholeFile(log));
}

SshService::SshService(const fs::path& directory, const std::string& matchBlock, const std::string& extra)
    : clientKey_(directory / "client_key") {
    // Makes an ed25519 host key and an ed25519 client key, each with an empty passphrase and an
    // empty comment.
    for (const fs::path& key : {directory / "host_key", clientKey_}) {
        const Finished made = runCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "", "-f", key.string()});
        if (made.status != 0) throw std::runtime_error("ssh-keygen failed:\n" + made.output);
    }
    // sshd reads the keys a user may log in with as that user.
    fs::copy_file(directory / "client_key.pub", directory / "authorized_keys", fs::copy_options::overwrite_existing);
    // Mode 0644: the file stays readable by the user that sshd switches to.
    fs::permissions(directory / "authorized_keys",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // Debian's service makes sshd's empty privilege-separation directory at start; so does this.
    fs::create_directories("/run/sshd");

    const fs::path config = directory / "sshd_config";
    Listening listening = startListening(
        [&](int port) {
            writeWholeFile(config, "ListenAddress 127.0.0.1:" + std::to_string(port) + "\nHostKey " +
                                       (directory / "host_key").string() +
                                       "\nPidFile none\n"
                                       // Without PAM the configuration here is the whole story; the
                                       // scratch directory under /tmp would fail StrictModes' checks.
                                       "UsePAM no\nStrictModes no\nAuthorizedKeysFile " +
                                       (directory / "authorized_keys").string() +
                                       "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                       "LogLevel VERBOSE\n" +
                                       extra + "\n" + matchBlock);
            const Finished checked = runCommand({"/usr/sbin/sshd", "-t", "-f", config.string()});
            if (checked.status != 0) throw std::runtime_error("sshd -t refuses the configuration:\n" + checked.output);
            // -D keeps sshd in the foreground, so the Daemon's pid is sshd itself; -e sends its
            // log to stderr, which is the log file.
            return std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f", config.string()};
        },
        directory / "sshd.log");
    // Takes over the daemon from Listening, so SshService's lifetime now ends sshd.
    port_ = listening.port;
    daemon_ = std::move(listening.daemon);
}

// -F /dev/null ignores any user configuration; -tt forces a terminal; BatchMode stops all prompts;
// both known-hosts files are /dev/null, so each fresh host key is accepted without a record.
std::vector<std::string> SshService::clientArguments(const std::string& user) const {
    // clang-format off
    return {"-F", "/dev/null", "-tt", "-i", clientKey_.string(), "-p", std::to_string(port_),
            "-o", "IdentitiesOnly=yes", "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=no",
            "-o", "UserKnownHostsFile=/dev/null", "-o", "GlobalKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
            user + "@127.0.0.1"};
    // clang-format on
}

// Splits on runs of whitespace with no quoting rules; a blank line gives an empty list.
std::vector<std::string> splitAtBlanks(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace zorkat::testing
