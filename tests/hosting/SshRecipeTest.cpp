// The SSH recipe of docs/door.md: Debian's sshd with the example Match block, which runs the
// installed session wrapper for the user; the caller is OpenSSH's client in a terminal.
#include <filesystem>

#include "RecipeFixture.h"

namespace zorkat::testing {
namespace {

using namespace std::chrono_literals;

class SshRecipe : public HostedRecipe {
protected:
    PtyProgram caller(const SshService& sshd, std::vector<std::string> options = {}) const {
        PtyProgram client;
        client.path = "/usr/bin/ssh";
        client.arguments = std::move(options);
        for (const std::string& argument : sshd.clientArguments(user->name)) client.arguments.push_back(argument);
        return client;
    }
};

TEST_F(SshRecipe, KeyLoginCompletesTheWorkedExampleAndADroppedClientLeavesNothing) {
    if (const auto why = servicesUnavailable({"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen"})) {
        GTEST_SKIP() << *why;
    }
    prepare();
    SshService sshd(scratch.path, withOurNames(example("sshd-zorkat.conf")));
    completeThenDrop(caller(sshd), sshd.daemon());
}

TEST_F(SshRecipe, PasswordLoginAndTheProgramsStatusReachTheCaller) {
    if (const auto why = servicesUnavailable({"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen"})) {
        GTEST_SKIP() << *why;
    }
    prepare();
    const Finished set = runCommand({"sh", "-c", "echo '" + user->name + ":apply' | chpasswd"});
    ASSERT_EQ(set.status, 0) << set.output;
    SshService sshd(scratch.path, withOurNames(example("sshd-zorkat.conf")));

    // The client's later options do not override these, its first ones: password, asked in the terminal.
    PtyProcess ssh(caller(sshd, {"-o", "BatchMode=no", "-o", "PreferredAuthentications=password"}));
    ASSERT_TRUE(ssh.readUntil("password: ", 0, 30s)) << ssh.output() << sshd.daemon().log();
    ASSERT_TRUE(ssh.type("apply\r"));
    ASSERT_TRUE(ssh.pumpUntil([&] { return ssh.screen().onAlternateScreen(); })) << ssh.output();
    ASSERT_TRUE(ssh.type("x\x1b"));  // past the title, then Esc on the menu: the program ends with 0
    EXPECT_EQ(ssh.waitForExit(), 0) << "ssh hands on the remote status";
    EXPECT_FALSE(ssh.screen().onAlternateScreen()) << "the caller's terminal is given back";
    EXPECT_TRUE(waitFor([&] { return std::filesystem::is_empty(sessionsDirectory()); }, 10s))
        << "the session's directory stays after the program ended as usual";
}

}  // namespace
}  // namespace zorkat::testing
