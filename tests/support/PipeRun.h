#pragma once
// Runs a program with standard input, output and error on pipes, as a door host without a terminal
// does: in a session of its own (no controlling terminal), with the input written at once and then
// ended. POSIX only.
#include <chrono>
#include <filesystem>
#include <functional>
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

// Starts `program` the same way with nothing typed and standard input left open, after `setUp` has
// run in the child (to take descriptors away, set limits ...). The exit status (or 128 + the signal
// that ended it), or nothing if it was still running after `patience`; it is killed then.
std::optional<int> exitStatusWithin(const PipeProgram& program, const std::function<void()>& setUp,
                                    std::chrono::milliseconds patience);

}  // namespace zorkat::testing
