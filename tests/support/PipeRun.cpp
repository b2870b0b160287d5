/*
 * Forks a child whose standard input and output are pipes and whose standard error is an unnamed
 * temporary file, then execs the program in a new session with only the locale and environment
 * asked for. runThroughPipes writes the whole input, closes it, reads output to end of file, reaps
 * the child and then reads back the error file. exitStatusWithin instead keeps the child's input
 * open and polls for its end until a deadline. Both share execInChild for the child's side.
 */
#include "PipeRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "ChildProcess.h"

namespace zorkat::testing {

namespace {

// In the child, with its standard descriptors in place: a session of its own, the locale and
// environment asked for, then the program.
[[noreturn]] void execInChild(const PipeProgram& program) {
    // A failed change of directory exits with 121 and a failed exec with 127, so the status shows
    // which step failed in the child.
    if (chdir(program.directory.c_str()) != 0) _exit(121);
    // With a session of its own and no terminal opened, the child has no controlling terminal.
    setsid();
    // All three are cleared so that, with no locale given, no locale variable reaches the program;
    // with one, LC_ALL alone carries it.
    unsetenv("LANG");
    unsetenv("LC_CTYPE");
    unsetenv("LC_ALL");
    if (program.locale) setenv("LC_ALL", program.locale->c_str(), 1);
    // Applied after the locale, so an entry named LC_ALL here overrides it.
    for (const auto& [name, value] : program.environment) setenv(name.c_str(), value.c_str(), 1);
    const std::vector<char*> argv = pointersTo(program.command);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

PipeRun runThroughPipes(const PipeProgram& program, const std::string& input) {
    std::array<int, 2> in{}, out{};
    // A file rather than a pipe, so the child never blocks on a full error pipe while the parent
    // reads only standard output.
    std::FILE* errors = std::tmpfile();
    // On any failure a default PipeRun (status -1, nothing read) comes back and nothing is forked.
    if (pipe(in.data()) != 0 || pipe(out.data()) != 0 || errors == nullptr) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(fileno(errors), 2);
        // An input write end left open in the child would keep its own reads from ever seeing end
        // of file.
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        execInChild(program);
    }
    close(in[0]);
    close(out[1]);
    [[maybe_unused]] ssize_t written = write(in[1], input.data(), input.size());
    // Closing the write end is what ends the child's input.
    close(in[1]);
    PipeRun run;
    std::array<char, 65536> buffer{};
    ssize_t n = 0;
    while ((n = read(out[0], buffer.data(), buffer.size())) > 0)
        run.output.append(buffer.data(), static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = statusOf(status);
    // The child wrote through its own descriptor to the shared file, so it is read back from the
    // start.
    std::rewind(errors);
    while ((n = static_cast<ssize_t>(std::fread(buffer.data(), 1, buffer.size(), errors))) > 0) {
        run.errors.append(buffer.data(), static_cast<std::size_t>(n));
    }
    std::fclose(errors);
    return run;
}

std::optional<int> exitStatusWithin(const PipeProgram& program, const std::function<void()>& setUp,
                                    std::chrono::milliseconds patience) {
    // The parent holds the write end open until the child is done, so the program sees neither
    // input nor end of file.
    std::array<int, 2> keys{};
    if (pipe(keys.data()) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        dup2(keys[0], 0);
        close(keys[0]);
        close(keys[1]);
        // Runs after standard input is in place and before the exec, so what it changes is what
        // the program starts with.
        setUp();
        execInChild(program);
    }
    close(keys[0]);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    pid_t ended = 0;
    // Checks every 10 ms; a patience of 100 ms gives about ten checks. ended stays 0 while the
    // child runs.
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        usleep(10000);
    }
    close(keys[1]);
    // Still running at the deadline: killed and reaped so no zombie remains.
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return std::nullopt;
    }
    return statusOf(status);
}

}  // namespace zorkat::testing
