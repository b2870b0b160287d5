// The telnet recipes of docs/door.md: Debian 12's telnetd (inetutils) running the installed
// session wrapper as its login program, started for each connection by openbsd-inetd from the
// example inetd.conf line, or by socket activation from the example units (systemd-socket-activate
// plays systemd's part, as the service's User=). The caller is the telnet client in a terminal.
#include <sstream>

#include "RecipeFixture.h"

namespace zorkat::testing {
namespace {

using namespace std::chrono_literals;

// The line of a recipe file that starts with `start` (comments skipped), without `start`.
std::string lineAfter(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(start)) return line.substr(start.size());
    }
    throw std::runtime_error("no line '" + start + "...' in:\n" + text);
}

// What the caller sees before the program's screen: the client's own lines, no banner of the host.
void expectNoHostBanner(const std::string& output) {
    const std::string opening = output.substr(0, output.find('\x1b'));
    const std::string clientLines = "Escape character is '^]'.\r\n";
    const std::size_t end = opening.find(clientLines);
    ASSERT_NE(end, std::string::npos) << opening;
    const std::string rest = opening.substr(end + clientLines.size());
    std::string visible;
    for (const char c : rest) visible += (c == '\r' || c == '\n' || c == '\0') ? '.' : c;
    EXPECT_EQ(rest.find_first_not_of(std::string("\r\n\0", 3)), std::string::npos)
        << "the host says something before the program: " << visible;
}

class TelnetRecipe : public HostedRecipe {
protected:
    // The caller, through the daemon that `command` gives for a port.
    void call(const std::function<std::vector<std::string>(int port)>& command) {
        Listening daemon = startListening(command, scratch.path / "daemon.log");
        PtyProgram client;
        client.path = "/usr/bin/telnet";
        client.arguments = {"127.0.0.1", std::to_string(daemon.port)};
        completeThenDrop(client, *daemon.daemon, expectNoHostBanner);
    }
};

TEST_F(TelnetRecipe, UnderInetd) {
    if (const auto why = servicesUnavailable({"/usr/sbin/telnetd", "/usr/sbin/inetd", "/usr/bin/telnet"})) {
        GTEST_SKIP() << *why;
    }
    prepare();
    // The example line, with a port on 127.0.0.1 in place of the telnet port on every address.
    const std::string line = lineAfter(withOurNames(example("inetd-zorkat.conf")), "telnet ");
    const auto config = scratch.path / "inetd.conf";
    call([&](int port) {
        writeWholeFile(config, "127.0.0.1:" + std::to_string(port) + " " + line + "\n");
        return std::vector<std::string>{"/usr/sbin/inetd", "-d", config.string()};
    });
}

TEST_F(TelnetRecipe, UnderASystemdSocketUnit) {
    if (const auto why =
            servicesUnavailable({"/usr/sbin/telnetd", "/usr/bin/systemd-socket-activate", "/usr/bin/telnet"})) {
        GTEST_SKIP() << *why;
    }
    prepare();
    ASSERT_EQ(lineAfter(example("zorkat-telnet.socket"), "Accept="), "yes") << "a service for each connection";
    const std::string service = withOurNames(example("zorkat-telnet@.service"));
    ASSERT_EQ(lineAfter(service, "User="), user->name);
    ASSERT_EQ(lineAfter(service, "StandardInput="), "socket");
    call([&](int port) {
        std::vector<std::string> command{"/usr/bin/setpriv",
                                         "--reuid=" + std::to_string(user->uid),
                                         "--regid=" + std::to_string(user->gid),
                                         "--clear-groups",
                                         "/usr/bin/systemd-socket-activate",
                                         "--listen=127.0.0.1:" + std::to_string(port),
                                         "--accept",
                                         "--inetd"};
        for (const std::string& word : splitAtBlanks(lineAfter(service, "ExecStart="))) command.push_back(word);
        return command;
    });
}

}  // namespace
}  // namespace zorkat::testing
