#pragma once
// Scratch space for tests and benchmarks: a fresh empty directory, and a way to work inside it.
#include <filesystem>
#include <string_view>

namespace zorkat::testing {

// A fresh empty directory under the system's temporary directory, removed with all it holds at
// the end, even where a test took away its own permissions.
class ScratchDirectory {
public:
    explicit ScratchDirectory(std::string_view tag = "test");
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path path;
};

// Makes `directory` the current one until the object ends (the program flow writes its files there).
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::filesystem::path& directory);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace zorkat::testing
