#pragma once
// Reading what a program under test wrote.
#include <filesystem>
#include <string>

namespace zorkat::testing {

// The whole file, byte for byte; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace zorkat::testing
