#pragma once
// Shared pieces of the intake tests: a scratch current directory and key scripts for whole forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileContents.h"
#include "KindsTable.h"
#include "ScratchDirectory.h"
#include "ScriptedKeys.h"

namespace zorkat::testing {

// Runs each test in a fresh empty current directory, removed afterwards.
class InScratchDirectory : public ::testing::Test {
private:
    ScratchDirectory directory_{"intake"};
    CurrentDirectory inside_{directory_.path};

protected:
    const std::string scratch = directory_.path.string();
};

// A whole program run from the title prompt, in a scratch directory; the title prompt's key is
// already typed.
class Session : public InScratchDirectory {
protected:
    Session() { rig.keys.type("x"); }
    // Runs the program to its end; returns the exit status and keeps the stop's line.
    int run();
    ConsoleRig rig;
    std::string stopLine;
};

bool fileExists(const std::string& name);

// Twenty answer lines "<tag>1" to "<tag>20", each ended by Enter: one full pass of any kind.
std::string fullPassAnswers(const std::string& tag);

// Types the keys that tag the given kinds, in the order given, with the menu cursor on row 14,
// moving by the down arrow. Leaves the cursor on the row after the last one tagged.
void tagKinds(ScriptedKeys& keys, std::initializer_list<ApplicationKind> kinds);

}  // namespace zorkat::testing
