#include "IntakeFixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "ProgramFlow.h"

namespace zorkat::testing {

void InScratchDirectory::SetUp() {
    previous_ = std::filesystem::current_path().string();
    // mkdtemp's way, which Windows lacks: a random name until one is new.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && scratch.empty(); ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("zorkat-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) scratch = candidate.string();
    }
    ASSERT_FALSE(scratch.empty());
    std::filesystem::current_path(scratch);
}

void InScratchDirectory::TearDown() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(scratch, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(scratch, ignored);
}

int Session::run() {
    const auto stop = stopOf([this] { runApplication(rig.console); });
    if (!stop) return 0;
    stopLine = stop->stdoutText;
    return stop->status;
}

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool fileExists(const std::string& name) { return std::filesystem::exists(std::filesystem::symlink_status(name)); }

std::string fullPassAnswers(const std::string& tag) {
    std::string keys;
    for (int i = 1; i <= 20; ++i) keys += tag + std::to_string(i) + "\r";
    return keys;
}

void tagKinds(ScriptedKeys& keys, std::initializer_list<ApplicationKind> kinds) {
    int cursor = 0;  // menu position 0 to 5, starting on row 14
    for (ApplicationKind kind : kinds) {
        const int target = static_cast<int>(indexOf(kind));
        while (cursor != target) {
            keys.extended(scan::down);
            cursor = (cursor + 1) % 6;
        }
        keys.type(" ");  // tags and moves one row down
        cursor = (cursor + 1) % 6;
    }
}

}  // namespace zorkat::testing
