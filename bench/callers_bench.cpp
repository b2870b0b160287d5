// Many callers at once through the SSH recipe of docs/door.md: the installed program behind Debian's
// sshd with the example Match block and the session wrapper, on 127.0.0.1, each caller an OpenSSH
// client in a terminal of its own completing the worked example with answers of its own. One caller
// alone first, as the baseline; then all of them started together. Prints the figures and, with
// --markdown, writes them as the callers section of docs/performance.md. Needs root (sshd, a user
// of its own); scripts/bench-callers runs it.
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LoginServices.h"
#include "PtySession.h"
#include "ScratchDirectory.h"

namespace zorkat::bench {
namespace {

using namespace zorkat::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    int callers = 50;
    std::string markdown;
    std::string command = "scripts/bench-callers";
};

// A caller's answers: the worked example with an alias and a town of its own.
struct Answers {
    std::string keys;      // everything up to the confirming Y; Esc on the menu comes after the check
    std::string expected;  // the application file it must produce
};

Answers answersFor(int caller) {
    const std::string number = (caller < 10 ? "0" : "") + std::to_string(caller);
    const std::string alias = "Caller" + number;
    const std::string town = "Town" + number;
    std::string keys = readWholeFile(fs::path(ZORKAT_SOURCE_DIR) / "tests/pipe/WorkedExample.keys");
    keys.pop_back();  // the final Esc
    const std::string expected = readWholeFile(fs::path(ZORKAT_SOURCE_DIR) / "tests/pipe/WorkedExample.ANSI.APP");
    return {
        replaced(keys, {{"\rZed\r", "\r" + alias + "\r"}, {"\rAnytown\r", "\r" + town + "\r"}}),
        replaced(expected, {{"ALiAS: Zed\r\n", "ALiAS: " + alias + "\r\n"}, {": Anytown\r\n", ": " + town + "\r\n"}})};
}

// What /proc tells of a running process: peak resident memory and processor time so far.
struct Usage {
    long peakKiB = 0;
    long long cpuNanoseconds = 0;
};

Usage usageOf(pid_t process) {
    Usage usage;
    const std::string base = "/proc/" + std::to_string(process);
    std::istringstream status(readWholeFile(base + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) usage.peakKiB = std::stol(line.substr(6));
    }
    // The first figure of schedstat: nanoseconds on a processor, finer than stat's clock ticks.
    std::istringstream(readWholeFile(base + "/schedstat")) >> usage.cpuNanoseconds;
    return usage;
}

// The processor time of this process's children that ended and were waited for: with the daemon
// stopped and every client ended, all that a round started (sshd and its sessions down to the
// programs, each waited for by its parent, and the clients).
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The installed program's process whose current directory is `session`, or -1.
pid_t programIn(const fs::path& session, const fs::path& program) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (fs::read_symlink(entry.path() / "exe", ignored) == program &&
            fs::read_symlink(entry.path() / "cwd", ignored) == session) {
            return static_cast<pid_t>(std::stol(name));
        }
    }
    return -1;
}

struct Caller {
    enum class Step { connecting, answering, leaving, done };
    Answers answers;
    std::unique_ptr<PtySession> client;
    Step step = Step::connecting;
    Clock::time_point started;
    double secondsToFile = 0;  // from the client's start until its file and archive copy were complete
    Usage program;
    int status = -1;
};

struct Round {
    double wallSeconds = 0;
    double treeCpu = 0;  // seconds: sshd, its sessions, the clients
    std::vector<Caller> callers;
};

class Rig {
public:
    Rig() {
        if (const auto why = servicesUnavailable({"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen"})) {
            throw std::runtime_error(*why);
        }
        fs::permissions(scratch_.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
        installed_ = installInto(ZORKAT_BUILD_DIR, scratch_.path / "prefix");
        user_.emplace(scratch_.path / "home");
        home_ = scratch_.path / "srv";
        user_->own(home_);
        const fs::path wrapper = scratch_.path / "bin" / "zorkat-session";
        copyWrapper(installed_.examples / "zorkat-session", wrapper,
                    {{"ZORKAT_APP", installed_.program.string()}, {"ZORKAT_HOME", home_.string()}});
        match_ = replaced(readWholeFile(installed_.examples / "sshd-zorkat.conf"),
                          {{"/usr/local/bin/zorkat-session", wrapper.string()},
                           {"Match User zorkat\n", "Match User " + user_->name + "\n"}});
    }

    // A round: a fresh sshd, `count` callers started together, the sshd stopped, the results checked.
    Round call(int count) {
        Round round;
        fs::remove_all(home_ / "applications");  // each round checks an archive of its own
        const fs::path directory = scratch_.path / ("round" + std::to_string(++rounds_));
        fs::create_directory(directory);
        // What docs/door.md asks for a board with many callers at once: sshd's default drops new
        // connections at random once 10 are still logging in.
        sshd_.emplace(directory, match_, "MaxStartups 100:30:200\n");
        const double cpuBefore = childrenCpuSeconds();
        const auto start = Clock::now();
        for (int i = 1; i <= count; ++i) {
            PtyProgram client;
            client.path = "/usr/bin/ssh";
            client.arguments = sshd_->clientArguments(user_->name);
            round.callers.push_back(Caller{answersFor(i), nullptr, Caller::Step::connecting, Clock::now(), 0, {}, -1});
            round.callers.back().client = std::make_unique<PtySession>(client);
        }
        const auto deadline = start + 300s;
        while (std::any_of(round.callers.begin(), round.callers.end(),
                           [](const Caller& c) { return c.step != Caller::Step::done; })) {
            if (Clock::now() > deadline) throw std::runtime_error("the callers did not finish within 300 s");
            const Files files{bySession(), archived()};
            for (Caller& caller : round.callers) advance(caller, files);
            std::this_thread::sleep_for(20ms);
        }
        round.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        check(round);
        for (Caller& caller : round.callers) caller.client.reset();  // ended and waited for already
        sshd_.reset();
        round.treeCpu = childrenCpuSeconds() - cpuBefore;
        return round;
    }

    [[nodiscard]] const fs::path& program() const { return installed_.program; }

private:
    // The application files as they are now, by their content: the session directory each is in,
    // and how many copies of each the archive holds.
    struct Files {
        std::map<std::string, fs::path> inSessions;
        std::map<std::string, std::size_t> archived;
    };
    std::map<std::string, fs::path> bySession() const {
        std::map<std::string, fs::path> files;
        std::error_code ignored;
        for (const auto& session : fs::directory_iterator(home_ / "sessions", ignored)) {
            files.emplace(readWholeFile(session.path() / "ANSI.APP"), session.path());
        }
        return files;
    }
    std::map<std::string, std::size_t> archived() const {
        std::map<std::string, std::size_t> copies;
        std::error_code ignored;
        for (const auto& copy : fs::directory_iterator(home_ / "applications", ignored)) {
            // A copy is written under a hidden temporary name and then renamed.
            if (!copy.path().filename().string().starts_with('.')) ++copies[readWholeFile(copy.path())];
        }
        return copies;
    }

    void advance(Caller& caller, const Files& files) {
        PtySession& client = *caller.client;
        client.readFor(0ms);
        switch (caller.step) {
            case Caller::Step::connecting:
                if (client.output().find("\x1b[?1049h") != std::string::npos) {  // the program's screen
                    // It asks the terminal's character set first (--charset=auto in the recipe): the
                    // answer of a UTF-8 terminal, the cursor after one glyph at the top left.
                    if (!client.pumpUntil([&] { return client.output().find("\x1b[6n") != std::string::npos; }, 2s)) {
                        throw std::runtime_error("the program asked the terminal nothing");
                    }
                    if (!client.type("\x1b[1;2R" + caller.answers.keys)) {
                        throw std::runtime_error("a caller's client ended early");
                    }
                    caller.step = Caller::Step::answering;
                } else if (client.exited()) {
                    throw std::runtime_error("a caller's client ended before the program started:\n" + client.output() +
                                             sshd_->daemon().log());
                }
                break;
            case Caller::Step::answering:
                if (const auto file = files.inSessions.find(caller.answers.expected);
                    file != files.inSessions.end() && files.archived.contains(caller.answers.expected)) {
                    caller.secondsToFile = std::chrono::duration<double>(Clock::now() - caller.started).count();
                    const pid_t program = programIn(file->second, installed_.program);
                    if (program < 0) throw std::runtime_error("no program in " + file->second.string());
                    caller.program = usageOf(program);  // read just before the last key
                    client.type("\x1b");
                    caller.step = Caller::Step::leaving;
                }
                break;
            case Caller::Step::leaving:
                if (client.exited()) {
                    caller.status = *client.waitForExit(0ms);
                    caller.step = Caller::Step::done;
                }
                break;
            case Caller::Step::done: break;
        }
    }

    // Every caller ended with the program's status 0, every archive copy is one caller's own file
    // (each exactly once), and every session's directory went with its session.
    void check(const Round& round) const {
        std::map<std::string, std::size_t> copies = archived();
        for (const Caller& caller : round.callers) {
            if (caller.status != 0)
                throw std::runtime_error("a caller ended with status " + std::to_string(caller.status));
            if (copies[caller.answers.expected] != 1) throw std::runtime_error("a caller's file is not archived once");
            copies.erase(caller.answers.expected);
        }
        if (!copies.empty()) throw std::runtime_error("the archive holds copies no caller of this round made");
        if (!waitFor([&] { return fs::is_empty(home_ / "sessions"); }, 30s)) {
            throw std::runtime_error("sessions' directories stay behind");
        }
        if (!waitFor([&] { return processesOf(user_->uid).empty(); }, 30s)) {
            throw std::runtime_error("the sessions' processes stay behind");
        }
    }

    ScratchDirectory scratch_{"bench-callers"};
    InstalledCopy installed_;
    std::optional<ThrowawayUser> user_;
    fs::path home_;
    std::string match_;
    int rounds_ = 0;
    std::optional<SshService> sshd_;
};

template <typename Field>
std::vector<double> sorted(const Round& round, Field field) {
    std::vector<double> values;
    for (const Caller& caller : round.callers) values.push_back(field(caller));
    std::sort(values.begin(), values.end());
    return values;
}
double median(const std::vector<double>& values) { return values[values.size() / 2]; }

std::string fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

std::string render(const Round& alone, const Round& many, const Options& options) {
    const auto toFile = [](const Caller& c) { return c.secondsToFile; };
    const auto peak = [](const Caller& c) { return static_cast<double>(c.program.peakKiB); };
    const auto cpu = [](const Caller& c) { return static_cast<double>(c.program.cpuNanoseconds) / 1e6; };
    const auto manyToFile = sorted(many, toFile);
    const auto manyPeak = sorted(many, peak);
    const auto manyCpu = sorted(many, cpu);
    const double aloneToFile = alone.callers[0].secondsToFile;
    const double alonePeak = peak(alone.callers[0]);
    const double aloneCpu = cpu(alone.callers[0]);
    const auto n = static_cast<double>(many.callers.size());

    utsname host{};
    uname(&host);
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    const std::time_t now = std::time(nullptr);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));

    std::ostringstream md;
    md << "<!-- callers section: written by bench/callers_bench.cpp (scripts/bench-callers) -->\n"
       << "## Many callers at once over SSH\n\n"
       << "Run `" << options.command << "` as root from the top of the tree: it builds the release program, "
       << "installs it with `cmake --install` into a scratch prefix and rewrites this section only. The SSH recipe "
       << "of [door.md](door.md) on 127.0.0.1: Debian's sshd ("
       << "its own host key, the example Match block, key login, `MaxStartups 100:30:200`) running the installed "
       << "session wrapper for a user of its own; each caller is OpenSSH's client in a pseudo-terminal of its own, "
       << "answering the program's character set question as a UTF-8 terminal does, completing the worked example with "
          "an alias and a town of its own (`Caller01` ... `Town01` ...), "
       << "then Esc on the menu. " << many.callers.size() << " callers are started together; the baseline is one "
       << "caller alone through the same recipe (of three such rounds, the one with the median wall time). "
       << sysconf(_SC_NPROCESSORS_ONLN) << " cores, " << host.machine << ", load average " << fixed(load, 1)
       << " when the run ended, " << when << ".\n\n"
       << "Checked on every run: each caller's client ended with the program's status 0; the archive holds exactly "
       << "one copy of each caller's own file, byte for byte, and nothing else; each file in a session's "
       << "directory was the caller's own while it ran; every session's directory and process was gone afterwards.\n\n"
       << "| Measure | " << many.callers.size() << " at once | Alone | Ratio |\n|---|---:|---:|---:|\n"
       << "| Wall time, first client started to last client ended | " << fixed(many.wallSeconds, 2) << " s | "
       << fixed(alone.wallSeconds, 2) << " s | " << fixed(many.wallSeconds / alone.wallSeconds, 2) << " |\n"
       << "| Client start to file and copy written, median | " << fixed(median(manyToFile), 2) << " s | "
       << fixed(aloneToFile, 2) << " s | " << fixed(median(manyToFile) / aloneToFile, 2) << " |\n"
       << "| Client start to file and copy written, slowest | " << fixed(manyToFile.back(), 2) << " s | "
       << fixed(aloneToFile, 2) << " s | " << fixed(manyToFile.back() / aloneToFile, 2) << " |\n"
       << "| Program's peak resident memory (VmHWM), median | " << fixed(median(manyPeak), 0) << " KiB | "
       << fixed(alonePeak, 0) << " KiB | " << fixed(median(manyPeak) / alonePeak, 2) << " |\n"
       << "| Program's peak resident memory, largest | " << fixed(manyPeak.back(), 0) << " KiB | "
       << fixed(alonePeak, 0) << " KiB | " << fixed(manyPeak.back() / alonePeak, 2) << " |\n"
       << "| Program's processor time, median | " << fixed(median(manyCpu), 1) << " ms | " << fixed(aloneCpu, 1)
       << " ms | " << fixed(median(manyCpu) / aloneCpu, 2) << " |\n"
       << "| Program's processor time, largest | " << fixed(manyCpu.back(), 1) << " ms | " << fixed(aloneCpu, 1)
       << " ms | " << fixed(manyCpu.back() / aloneCpu, 2) << " |\n"
       << "| Processor time of everything per caller (sshd and its sessions, wrapper, program, client) | "
       << fixed(many.treeCpu / n * 1000.0, 0) << " ms | " << fixed(alone.treeCpu * 1000.0, 0) << " ms | "
       << fixed(many.treeCpu / n / alone.treeCpu, 2) << " |\n\n"
       << "The program's figures are read from /proc (`VmHWM` in `status`, the time on a processor in "
       << "`schedstat`) just before the caller's last key (Esc), when its work is done. The processor time of "
       << "everything is what the round's processes used, all of them ended and waited for: sshd (a fresh one "
       << "each round, its start included, which the caller alone bears by itself) with its sessions down to "
       << "the programs, and the clients; the driver's own polling is not in it.\n"
       << "<!-- end of callers section -->\n";
    return md.str();
}

// Replaces the callers section of the document at `path`, or appends it.
void writeSection(const std::string& path, const std::string& section) {
    std::string text = readWholeFile(path);
    const std::string endMarker = "<!-- end of callers section -->\n";
    const auto start = text.find("<!-- callers section:");
    const auto end = text.find(endMarker);
    if (start != std::string::npos && end != std::string::npos && end > start) {
        text.replace(start, end + endMarker.size() - start, section);
    } else {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        text += "\n\n" + section;
    }
    writeWholeFile(path, text);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--callers") {
            options.callers = std::stoi(value());
            if (options.callers < 1 || options.callers > 200) throw std::runtime_error("--callers: 1 to 200");
        } else if (argument == "--markdown") {
            options.markdown = value();
        } else if (argument == "--command") {
            options.command = value();
        } else {
            throw std::runtime_error("unknown argument " + argument);
        }
    }
    return options;
}

int run(int argc, char** argv) {
    const Options options = parse(argc, argv);
    Rig rig;
    std::cerr << "zorkat-bench-callers: one caller alone, three times...\n";
    std::vector<Round> alones;
    for (int i = 0; i < 3; ++i) alones.push_back(rig.call(1));
    std::sort(alones.begin(), alones.end(),
              [](const Round& a, const Round& b) { return a.wallSeconds < b.wallSeconds; });
    const Round& alone = alones[1];  // the median by wall time: one round alone is at the mercy of the load
    std::cerr << "zorkat-bench-callers: " << options.callers << " callers at once...\n";
    const Round many = rig.call(options.callers);
    const std::string section = render(alone, many, options);
    std::cout << section << std::flush;
    if (!options.markdown.empty()) writeSection(options.markdown, section);
    return 0;
}

}  // namespace
}  // namespace zorkat::bench

int main(int argc, char** argv) {
    try {
        return zorkat::bench::run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "zorkat-bench-callers: " << error.what() << "\n";
        return 1;
    }
}
