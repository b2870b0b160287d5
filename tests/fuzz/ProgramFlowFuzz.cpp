// The whole program, title to Esc, on arbitrary keys (FuzzKeys.h), writing its files into a
// scratch directory. Checked: it ends by Esc or a break (the end of the keys is one), never by a
// runtime error (a bad correction number selects nothing); every file it leaves is one of the kinds' file names and
// holds 21 lines, each ended by CR LF and free of control bytes, the kind's banner first.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "Console.h"
#include "FuzzCheck.h"
#include "FuzzKeys.h"
#include "KindsTable.h"
#include "ProgramFlow.h"
#include "ProgramStop.h"

namespace {

using namespace zorkat;
using fuzz::check;
namespace fs = std::filesystem;

// One scratch directory for the whole fuzzing run, removed at exit.
const fs::path& scratchDirectory() {
    static const fs::path directory = [] {
        std::string name = (fs::temp_directory_path() / "zorkat-fuzz-XXXXXX").string();
        check(::mkdtemp(name.data()) != nullptr, "a scratch directory can be made");
        std::atexit([] { fs::remove_all(scratchDirectory()); });
        return fs::path(name);
    }();
    return directory;
}

// Runs `action` with the scratch directory as the current one, and comes back.
template <typename Action>
void inScratchDirectory(Action action) {
    const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(home >= 0 && ::chdir(scratchDirectory().c_str()) == 0, "the scratch directory can be entered");
    action();
    check(::fchdir(home) == 0, "the way back is open");
    ::close(home);
}

void checkFile(const fs::path& path) {
    const KindSpec* kind = nullptr;
    for (const KindSpec& row : kindsTable()) {
        if (row.fileName == path.filename().string()) kind = &row;
    }
    check(kind != nullptr, "only the kinds' files are written");
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t lines = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        check(end != std::string_view::npos, "every line ends with CR LF");
        const std::string_view line = rest.substr(0, end);
        if (lines == 0) check(line == kind->banner, "the banner comes first");
        for (char c : line) check(static_cast<std::uint8_t>(c) >= 32, "no control byte in a line");
        check(line.size() <= 255, "a line is at most 255 bytes");
        ++lines;
        rest.remove_prefix(end + 2);
    }
    check(lines == 21, "a file holds 21 lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& entry : fs::directory_iterator(scratchDirectory())) fs::remove_all(entry.path());
    inScratchDirectory([&] {
        fuzz::FuzzKeys keys(std::span(data, size));
        fuzz::CheckingDisplay display;
        Console console(keys, display);
        try {
            runApplication(console);
        } catch (const BreakStop&) {  // Ctrl-Break, or the keys ran out
        } catch (const ProgramStop&) {
            check(false, "the program ends only by Esc or a break");
        }
    });
    for (const auto& entry : fs::directory_iterator(scratchDirectory())) checkFile(entry.path());
    return 0;
}
