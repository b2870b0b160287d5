#pragma once
// Runs a program with standard input, output and error on pipes, as a door host without a terminal
// does: in a session of its own (no controlling terminal), with the input written at once and then
// ended. POSIX only.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorkat::testing {

struct PipeRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string output;
    std::string errors;
};

struct PipeProgram {
    std::vector<std::string> command;  // the program, or a wrapper and its arguments
    std::vector<std::pair<std::string, std::string>> environment;
    std::optional<std::string> locale;  // LC_ALL; none: no locale variable at all
    std::filesystem::path directory = ".";
};

PipeRun runThroughPipes(const PipeProgram& program, const std::string& input);

}  // namespace zorkat::testing
