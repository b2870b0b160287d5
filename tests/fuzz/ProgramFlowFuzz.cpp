// The whole program, title to Esc, on arbitrary keys (FuzzKeys.h), writing its files into a
// scratch directory. Checked: it ends by Esc or a break (the end of the keys is one), never by a
// runtime error (a bad correction number selects nothing); every file it leaves is one of the kinds' file names and
// is well formed (the tests' one rule: 21 CR LF lines, the banner, each slot with its prefix).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "ApplicationFileCheck.h"
#include "Console.h"
#include "FileContents.h"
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
    const std::string fault = testing::faultOfApplicationFile(*kind, testing::readFile(path));
    check(fault.empty(), fault.c_str());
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
