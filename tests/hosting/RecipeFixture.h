#pragma once
// What the hosting recipes share: the copy of the program `cmake --install` makes, a user of its
// own for the service, the sysop's copy of the session wrapper with its settings edited, and one
// caller who completes the worked example and then drops the connection in the middle of a form.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "LoginServices.h"
#include "PtyProcess.h"
#include "ScratchDirectory.h"

namespace zorkat::testing {

class HostedRecipe : public ::testing::Test {
protected:
    // Installs the program, makes the user and the wrapper (after servicesUnavailable() said nothing).
    void prepare();

    // An installed example file, as the sysop copies it from share/doc/zorkat-app/examples.
    [[nodiscard]] std::string example(const std::string& name) const;

    // The recipe's lines with the installed wrapper's copy and the user in place of the names the
    // documentation uses (/usr/local/bin/zorkat-session, zorkat).
    [[nodiscard]] std::string withOurNames(const std::string& recipe) const;

    // The caller completes the worked example through `client`, the file and its archive copy are
    // compared byte for byte, then the caller starts another form and the client is killed. The
    // program must end, the wrapper tidy up, and nothing of the user's (or the daemon's children)
    // stay behind.
    // `opening` checks what the caller saw before the program's screen.
    void completeThenDrop(const PtyProgram& client, Daemon& daemon,
                          const std::function<void(const std::string&)>& opening = {});

    [[nodiscard]] std::filesystem::path sessionsDirectory() const { return home / "sessions"; }
    [[nodiscard]] std::filesystem::path archive() const { return home / "applications"; }

    ScratchDirectory scratch{"hosting"};
    InstalledCopy installed;
    std::optional<ThrowawayUser> user;
    std::filesystem::path home;     // ZORKAT_HOME, the service user's
    std::filesystem::path wrapper;  // the sysop's copy of the installed zorkat-session
};

// The screen's rows as text, for failure messages and to wait for what a caller sees.
std::string screenText(PtyProcess& terminal);

}  // namespace zorkat::testing
