#pragma once
// The operating system's side of writing a file: create, write, close. Each platform has its own
// source file (FileOutputPosix.cpp, FileOutputWindows.cpp, FileOutputWeb.cpp) behind this one class.
//
// A regular file is never torn: the bytes go to a temporary file beside the name, which takes the
// name only once it is complete, at close. A writer that dies on the way leaves the name holding
// what it held before (an older complete file, or nothing).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorkat {

// The name a new file takes on its attempt 1, 2, ...; empty when there are no more to try.
using NameForAttempt = std::function<std::string(int attempt)>;

// One file being written. Each step answers 0 or the error number of its failure.
class FileOutput {
public:
    FileOutput() = default;
    ~FileOutput();  // a file not closed (a failure unwinds): closed, and its temporary file removed
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    // A file that replaces `name` at close, keeping the mode of a file it replaces (new files: 0666
    // less the umask). A symbolic link at the name is replaced, not followed. Devices and FIFOs are
    // written in place, as is a writable file in a directory that refuses new files; there the
    // writers of one file take turns through a lock, waited for only briefly, and the old contents
    // are put back when the new ones cannot be completed.
    [[nodiscard]] std::uint8_t create(const std::string& name);
    // A private file (0600, plus read access for the group or others where `directory` grants them
    // read access) that at close takes the first free name that `names` gives in `directory`,
    // never replacing anything.
    [[nodiscard]] std::uint8_t createNew(const std::filesystem::path& directory, NameForAttempt names);
    [[nodiscard]] std::uint8_t write(std::string_view bytes);  // all of them, or the failure
    // Closes the file and, for a file written under a temporary name, gives it its name.
    [[nodiscard]] std::uint8_t close();

    // Creates `directory` (its parent must exist) readable by its owner alone, whatever the umask;
    // an existing directory is left as it is.
    [[nodiscard]] static std::uint8_t makePrivateDirectory(const std::filesystem::path& directory);

private:
    enum class Finish { inPlace, replace, takeFreeName };
    std::uint8_t startInPlace(int fd);
    void restoreOriginal();

    std::intptr_t handle_ = -1;
    Finish finish_ = Finish::inPlace;
    std::filesystem::path temporary_;  // the file being written, when it is not yet under its name
    std::filesystem::path target_;     // the name it replaces, or the directory it goes into
    NameForAttempt names_;
    std::optional<std::string> original_;  // a file written in place: what it held before
};

}  // namespace zorkat
