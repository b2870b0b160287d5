#pragma once
// The program's command line: optional additions to a run that without them behaves as always.
// Parsing is pure and strict: anything it does not know exactly is an error, reported before the
// terminal is touched.
#include <chrono>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zorkat {

// How glyphs go out and typed text is read: as the terminal answers, else by the locale
// (automatic), by the locale alone (locale), or as the operator says.
enum class CharsetChoice { automatic, utf8, cp437, locale };

struct RunOptions {
    CharsetChoice charset = CharsetChoice::automatic;
    std::optional<std::string> archiveDirectory;      // also keep every written file here
    std::optional<std::chrono::seconds> idleTimeout;  // end like a hang-up after this long without a key
    bool confine = true;                              // false: --no-confine, for debugging
};

// What the command line asks for.
struct RunRequest {
    RunOptions options;
};
struct HelpRequest {};
struct VersionRequest {};
// A command line that cannot be followed; `message` is one line without its end.
struct UsageError {
    std::string message;
};
using CommandLineRequest = std::variant<RunRequest, HelpRequest, VersionRequest, UsageError>;

inline constexpr int exitUsageError = 64;   // sysexits' EX_USAGE
inline constexpr int exitOutputError = 74;  // sysexits' EX_IOERR: the help or version could not be written
// Longer is taken for a mistake (milliseconds, or a slip of the keyboard): a door holding a node
// for more than a day is no use to anyone.
inline constexpr std::chrono::seconds longestIdleTimeout{86400};

// The arguments after the program's name.
CommandLineRequest parseCommandLine(std::span<const std::string_view> arguments);

// Settles what needs no run: prints the help or the version on `out`, or a usage error and the
// usage on `err`. Returns the options of a run, or the exit status when there is none (after a
// help or version that `out` did not take, exitOutputError and a line on `err`). The version is
// followed by what `versionNote` returns, if given (the platform's lines, each ending LF).
std::variant<RunOptions, int> settleCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                                std::string (*versionNote)() = nullptr);

// The texts for standard output (help, version) and standard error (usage after an error).
std::string usageText();
std::string helpText();
std::string versionText();

}  // namespace zorkat
