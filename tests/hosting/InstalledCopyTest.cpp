// What `cmake --install` lays out: wrappers a sysop can copy and run, which refuse what their headers
// say they refuse before the program starts, and documents whose links lead to installed files.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "LoginServices.h"
#include "ScratchDirectory.h"

namespace zorkat::testing {
namespace {

namespace fs = std::filesystem;

TEST(InstalledWrappers, AreProgramsThatRefuseBadArgumentsBeforeTheProgramStarts) {
    ScratchDirectory scratch("installed");
    // The build is installed into a scratch prefix, and each wrapper must be executable by owner,
    // group and others.
    const InstalledCopy installed = installInto(ZORKAT_BUILD_DIR, scratch.path / "prefix");
    const auto runnable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    for (const char* name : {"zorkat-door", "zorkat-session"}) {
        EXPECT_EQ(fs::status(installed.examples / name).permissions() & runnable, runnable) << name;
    }

    struct Case {
        const char* wrapper;
        std::vector<std::string> arguments;
        int status;  // 0: /bin/true ran in the program's place
    };
    // zorkat-door is tested with 1, 999, 1000 and 0, and it accepts the first two and refuses the
    // others. zorkat-session is accepted with no argument or utf8, and it refuses latin1 and a
    // second argument.
    const std::vector<Case> cases{
        {"zorkat-door", {"1"}, 0},          {"zorkat-door", {"999"}, 0},
        {"zorkat-door", {"1000"}, 64},      {"zorkat-door", {"0"}, 64},
        {"zorkat-session", {}, 0},          {"zorkat-session", {"utf8"}, 0},
        {"zorkat-session", {"latin1"}, 64}, {"zorkat-session", {"cp437", "2"}, 64},
    };
    for (const Case& c : cases) {
        // ZORKAT_APP=/bin/true runs in the program's place, so an accepted call exits 0 without
        // starting the program. ZORKAT_HOME keeps the sessions under the scratch directory.
        std::vector<std::string> command{"env", "ZORKAT_APP=/bin/true",
                                         "ZORKAT_HOME=" + (scratch.path / "home").string(),
                                         (installed.examples / c.wrapper).string()};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const Finished run = runCommand(command);
        EXPECT_EQ(run.status, c.status) << c.wrapper << " " << (c.arguments.empty() ? "" : c.arguments[0]) << "\n"
                                        << run.output;
    }
    // Every session that ended as usual took its directory with it.
    EXPECT_TRUE(fs::is_empty(scratch.path / "home" / "sessions"));
}

TEST(InstalledCopy, DocumentLinksLeadToInstalledFiles) {
    ScratchDirectory scratch("installed");
    const InstalledCopy installed = installInto(ZORKAT_BUILD_DIR, scratch.path / "prefix");
    // The documents are installed in the parent of the examples directory.
    const fs::path documents = installed.examples.parent_path();
    // The regex captures a Markdown link target after "](" up to ')' or '#', which drops any
    // fragment. For example, "](door.md#setup)" gives door.md.
    const std::regex link(R"(\]\(([^)#]+)(#[^)]*)?\))");
    for (const char* name : {"README.md", "door.md", "terminal.md", "performance.md"}) {
        const std::string text = readWholeFile(documents / name);
        // An empty read counts as a missing document, and ASSERT ends the test before any links
        // are checked.
        ASSERT_FALSE(text.empty()) << name << " is not installed";
        for (std::sregex_iterator at(text.begin(), text.end(), link), end; at != end; ++at) {
            const std::string target = (*at)[1];
            // Targets that contain "://" point outside the installation and are skipped.
            if (target.find("://") != std::string::npos) continue;
            EXPECT_TRUE(fs::exists(documents / target)) << name << " links to " << target << ", not installed";
        }
    }
}

}  // namespace
}  // namespace zorkat::testing
