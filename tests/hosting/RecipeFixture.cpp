#include "RecipeFixture.h"

#include <csignal>
#include <functional>

namespace zorkat::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string source(const std::string& relative) { return readWholeFile(fs::path(ZORKAT_SOURCE_DIR) / relative); }

// The files of a directory, leaving out the hidden ones (the archive writes a copy under a hidden
// temporary name first and renames it when it is complete).
std::vector<fs::path> filesIn(const fs::path& directory) {
    std::vector<fs::path> files;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(directory, missing)) {
        if (!entry.path().filename().string().starts_with('.')) files.push_back(entry.path());
    }
    return files;
}
std::size_t entriesIn(const fs::path& directory) { return filesIn(directory).size(); }

std::string described(const std::vector<pid_t>& processes) {
    std::string text;
    for (const pid_t process : processes) {
        text +=
            "\n  " + std::to_string(process) + ": " + readWholeFile("/proc/" + std::to_string(process) + "/cmdline");
    }
    return text;
}

}  // namespace

std::string screenText(PtyProcess& terminal) {
    std::string text;
    for (int row = 1; row <= terminal.screen().rows(); ++row) text += toUtf8(terminal.screen().rowText(row)) + "\n";
    return text;
}

void HostedRecipe::prepare() {
    // The services' user walks through the scratch directory to the program and the wrapper.
    fs::permissions(scratch.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    installed = installInto(ZORKAT_BUILD_DIR, scratch.path / "prefix");
    user.emplace(scratch.path / "home");
    home = scratch.path / "srv";
    user->own(home);  // as the recipe has the sysop make ZORKAT_HOME for the service's user
    wrapper = scratch.path / "bin" / "zorkat-session";
    copyWrapper(installed.examples / "zorkat-session", wrapper,
                {{"ZORKAT_APP", installed.program.string()}, {"ZORKAT_HOME", home.string()}});
}

std::string HostedRecipe::example(const std::string& name) const { return readWholeFile(installed.examples / name); }

std::string HostedRecipe::withOurNames(const std::string& recipe) const {
    std::string text = replaced(recipe, {{"/usr/local/bin/zorkat-session", wrapper.string()}});
    for (const std::string userField : {"Match User zorkat\n", "User=zorkat\n", "nowait zorkat "}) {
        const std::size_t at = text.find(userField);
        if (at == std::string::npos) continue;
        std::string ours = userField;
        ours.replace(ours.find("zorkat"), 6, user->name);
        text.replace(at, userField.size(), ours);
    }
    return text;
}

void HostedRecipe::completeThenDrop(const PtyProgram& client, Daemon& daemon,
                                    const std::function<void(const std::string&)>& opening) {
    std::string keys = source("tests/pipe/WorkedExample.keys");
    const std::string expected = source("tests/pipe/WorkedExample.ANSI.APP");
    ASSERT_TRUE(keys.ends_with('\x1b'));
    keys.pop_back();  // the Esc that ends the program: this caller stays on the menu

    PtyProcess caller(client);
    ASSERT_TRUE(caller.pumpUntil([&] { return caller.screen().onAlternateScreen(); }))
        << "the program never took over the caller's terminal:\n"
        << caller.output() << "\n"
        << daemon.log();
    if (opening) opening(caller.output());
    ASSERT_TRUE(caller.type(keys));

    fs::path session;
    const bool written = caller.pumpUntil([&] {
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(sessionsDirectory(), missing)) session = entry.path();
        const auto complete = [&](const fs::path& file) {
            return fs::exists(file, missing) && fs::file_size(file, missing) >= expected.size();
        };
        // The archive's copy comes once the file is complete and closed.
        return !session.empty() && complete(session / "ANSI.APP") && entriesIn(archive()) == 1 &&
               complete(filesIn(archive()).front());
    });
    ASSERT_TRUE(written) << "no ANSI.APP and its copy; the caller sees:\n" << screenText(caller);
    EXPECT_EQ(entriesIn(sessionsDirectory()), 1u);
    EXPECT_EQ(readWholeFile(session / "ANSI.APP"), expected);
    ASSERT_EQ(entriesIn(archive()), 1u);
    const fs::path copy = filesIn(archive()).front();
    EXPECT_TRUE(copy.filename().string().ends_with("-ANSI.APP")) << copy;
    EXPECT_EQ(readWholeFile(copy), expected);

    // Another form, half typed, when the connection goes.
    ASSERT_TRUE(caller.type(" \rHalf an answ"));  // tags the highlighted kind and starts its form
    EXPECT_TRUE(caller.pumpUntil([&] { return screenText(caller).find("Half an answ") != std::string::npos; }))
        << screenText(caller);
    caller.signal(SIGKILL);
    EXPECT_EQ(caller.waitForExit(), 128 + SIGKILL);

    // Under socket activation the listener itself runs as the user: everything else must go.
    const auto sessionProcesses = [&] {
        std::vector<pid_t> processes = processesOf(user->uid);
        std::erase(processes, daemon.pid());
        return processes;
    };
    EXPECT_TRUE(waitFor([&] { return sessionProcesses().empty(); }, 30s))
        << "the session's processes stay:" << described(sessionProcesses());
    EXPECT_TRUE(waitFor([&] { return childrenOf(daemon.pid()).empty(); }, 30s))
        << "the daemon still serves the dropped caller:" << described(childrenOf(daemon.pid()));
    EXPECT_FALSE(fs::exists(session)) << "the wrapper did not tidy up after the program: it did not end as usual";
    EXPECT_EQ(entriesIn(archive()), 1u);
    EXPECT_EQ(readWholeFile(copy), expected);
    EXPECT_TRUE(daemon.running()) << "the service itself must outlive its caller";
}

}  // namespace zorkat::testing
