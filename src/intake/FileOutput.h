#pragma once
// The operating system's side of writing an application file: create, write, close. Each platform
// has its own source file (FileOutputPosix.cpp, FileOutputWindows.cpp) behind this one class.
#include <cstdint>
#include <string>
#include <string_view>

namespace zorkat {

// One application file being written. Each step answers 0 or the error number of its failure.
class FileOutput {
public:
    FileOutput() = default;
    ~FileOutput();  // closes a file still open (only when a failure unwinds), ignoring errors
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;
    [[nodiscard]] std::uint8_t create(const std::string& name);  // create or truncate, taking the writers' lock
    [[nodiscard]] std::uint8_t write(std::string_view bytes);    // all of them, or the failure
    [[nodiscard]] std::uint8_t close();

private:
    std::intptr_t handle_ = -1;
};

}  // namespace zorkat
