/*
 * Parses the program's arguments into one of four requests: a run with its options, help, version,
 * or a usage error carrying its message. parseCommandLine only checks names, values and repeats,
 * and builds nothing else. settleCommandLine drives it from argv and acts on the result. It hands
 * a run's options back to the caller, and for every other request it writes the text to the given
 * streams and returns the exit status.
 */
#include "CommandLine.h"

#include <array>
#include <charconv>
#include <csignal>
#include <ostream>
#include <vector>

namespace zorkat {

namespace {

constexpr std::string_view programName = "zorkat-app";

#ifndef ZORKAT_VERSION
// A build that defines no version reports 0. The value must be a string literal, because
// versionText joins it with the literals on either side.
#define ZORKAT_VERSION "0"
#endif

// Every message starts with the program's name, as in zorkat-app: unknown option '--x'.
UsageError errorOf(std::string text) { return UsageError{std::string(programName) + ": " + text}; }

// Names match exactly and in lower case, so UTF8 or utf-8 is a bad value.
std::optional<CharsetChoice> charsetNamed(std::string_view value) {
    if (value == "auto") return CharsetChoice::automatic;
    if (value == "utf8") return CharsetChoice::utf8;
    if (value == "cp437") return CharsetChoice::cp437;
    if (value == "locale") return CharsetChoice::locale;
    return std::nullopt;
}

// Whole seconds, digits only: no sign, no unit, no blanks. 0 switches the timeout off.
std::optional<std::chrono::seconds> secondsIn(std::string_view value) {
    // The digit test rejects signs, blanks and units before from_chars runs, so +5, 5s and an
    // empty value all fail. A run of digits too long for long long fails in from_chars as out of
    // range, and any value above longestIdleTimeout fails at the bound.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    long long seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    if (seconds > longestIdleTimeout.count()) return std::nullopt;
    return std::chrono::seconds{seconds};
}

enum class OptionName { help, version, charset, archive, idleTimeout, noConfine };

struct OptionSpec {
    std::string_view name;
    OptionName id;
    bool takesValue;
};

// An option's place in this array is also its index into parseCommandLine's seen flags, which is
// found by pointer difference.
constexpr std::array optionSpecs{
    OptionSpec{"--help", OptionName::help, false},
    OptionSpec{"--version", OptionName::version, false},
    OptionSpec{"--charset", OptionName::charset, true},
    OptionSpec{"--archive", OptionName::archive, true},
    OptionSpec{"--idle-timeout", OptionName::idleTimeout, true},
    OptionSpec{"--no-confine", OptionName::noConfine, false},
};

// Only whole names match, with no abbreviations. The name is the part before any '=', so --help=x
// finds --help and is then refused because it has a value.
const OptionSpec* optionNamed(std::string_view name) {
    for (const OptionSpec& spec : optionSpecs) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

std::string quoted(std::string_view text) {
    std::string result(1, '\'');
    result.append(text);
    result += '\'';
    return result;
}

}  // namespace

CommandLineRequest parseCommandLine(std::span<const std::string_view> arguments) {
    RunOptions options;
    bool help = false;
    bool version = false;
    std::array<bool, optionSpecs.size()> seen{};

    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        if (argument == "--") {  // the end of the options, with nothing after it
            // A lone trailing -- is accepted, and anything after it is refused.
            if (at + 1 < arguments.size()) {
                return errorOf("unexpected argument " + quoted(arguments[at + 1]) +
                               " (the program takes options only)");
            }
            break;
        }
        // Single-dash forms such as -h count as plain arguments and are refused here.
        if (!argument.starts_with("--")) {
            return errorOf("unexpected argument " + quoted(argument) + " (the program takes options only)");
        }
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const OptionSpec* spec = optionNamed(name);
        if (spec == nullptr) return errorOf("unknown option " + quoted(name));

        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (spec->takesValue && at + 1 < arguments.size()) {
            value = arguments[++at];  // "--archive DIR" as well as "--archive=DIR"
        }
        // An '=' with nothing after it still counts as a value. So --charset= passes this check
        // and fails as a bad value, and --archive= fails as needing a directory.
        if (!spec->takesValue && value) return errorOf("option " + quoted(name) + " takes no value");
        if (spec->takesValue && !value) return errorOf("option " + quoted(name) + " needs a value");

        const auto index = static_cast<std::size_t>(spec - optionSpecs.data());
        // A repeat is refused even with the same value, as with --charset=utf8 given twice.
        if (seen[index]) return errorOf("option " + quoted(name) + " is given twice");
        seen[index] = true;

        switch (spec->id) {
            case OptionName::help: help = true; break;
            case OptionName::version: version = true; break;
            case OptionName::charset:
                if (auto charset = charsetNamed(*value)) {
                    options.charset = *charset;
                } else {
                    return errorOf("bad value " + quoted(*value) + " for --charset (auto, utf8, cp437 or locale)");
                }
                break;
            case OptionName::archive:
                if (value->empty()) return errorOf("option '--archive' needs a directory");
                options.archiveDirectory = std::string(*value);
                break;
            case OptionName::idleTimeout:
                if (auto seconds = secondsIn(*value)) {
                    // Zero parses, but it leaves idleTimeout as RunOptions has it, so 0 acts the
                    // same as leaving the option out.
                    if (seconds->count() > 0) options.idleTimeout = *seconds;
                } else {
                    return errorOf("bad value " + quoted(*value) + " for --idle-timeout (whole seconds, 0 to " +
                                   std::to_string(longestIdleTimeout.count()) + ")");
                }
                break;
            case OptionName::noConfine: options.confine = false; break;
        }
    }
    // Any error returns from inside the loop, so --help --bogus is a usage error. Help and version
    // are honoured only after every argument checks out, and help wins when both are given.
    if (help) return HelpRequest{};
    if (version) return VersionRequest{};
    return RunRequest{options};
}

// argv[0] is skipped, and the views point into argv, which outlives the parse. The result is
// either the options for a run or the exit status once help, version or an error has been written.
std::variant<RunOptions, int> settleCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                                std::string (*versionNote)()) {
    std::vector<std::string_view> arguments;
    for (int at = 1; at < argc; ++at) arguments.emplace_back(argv[at]);
    const CommandLineRequest request = parseCommandLine(arguments);
    if (const auto* run = std::get_if<RunRequest>(&request)) return run->options;
    if (std::holds_alternative<HelpRequest>(request) || std::holds_alternative<VersionRequest>(request)) {
#ifdef SIGPIPE
        // A reader that has gone (`zorkat-app --help | true`) makes the write fail, which is
        // reported, instead of ending the program without a word.
        std::signal(SIGPIPE, SIG_IGN);
#endif
        if (std::holds_alternative<HelpRequest>(request)) {
            out << helpText();
        } else {
            // The optional note is appended straight after the version text, with nothing between
            // them.
            out << versionText() << (versionNote != nullptr ? versionNote() : std::string());
        }
        out << std::flush;
        // The stream's state after the flush tells whether the text got out. On failure the
        // problem is reported on err, whose own state is not checked.
        if (out) return 0;
        err << programName << ": cannot write to standard output\n" << std::flush;
        return exitOutputError;
    }
    // A usage error gives its message first, then the usage text, both on the error stream.
    err << std::get<UsageError>(request).message << '\n' << usageText() << std::flush;
    return exitUsageError;
}

// Every line of these texts fits an 80-column terminal (held by a test).
std::string usageText() {
    return "Usage: zorkat-app [--charset=auto|utf8|cp437|locale] [--archive=DIR]\n"
           "                  [--idle-timeout=SECONDS] [--no-confine]\n"
           "       zorkat-app --help | --version\n";
}

std::string helpText() {
    return usageText() +
           "\n"
           "The ZORKAT application-form generator. Tag the kinds of application on the\n"
           "menu with Space, press Enter, fill in each form and confirm it with Y; Esc on\n"
           "the menu ends it.\n"
           "\n"
           "Options:\n"
           "  --charset=auto|utf8|cp437  how glyphs are sent and typed text is read: as\n"
           "                             the terminal answers, else by the locale (auto,\n"
           "                             the default), as UTF-8, or as code page 437\n"
           "                             bytes\n"
           "  --charset=locale           as the locale says, unasked (Latin-1, Latin-2 ...)\n"
           "  --archive=DIR              also keep a copy of every written file in DIR\n"
           "                             (created if missing) under a name never reused,\n"
           "                             such as 20261213-154501-ANSI.APP\n"
           "  --idle-timeout=SECONDS     end like a hang-up when no key comes for this\n"
           "                             long (the bell rings ten seconds before); 0 or\n"
           "                             absent: never\n"
           "  --no-confine               for debugging, run without the confinement of\n"
           "                             files and system calls (Linux); core dumps as set\n"
           "  --help                     show this text and exit\n"
           "  --version                  show the version and licence and exit\n"
           "\n"
           "Files: ANSI.APP, VGA.APP, RIP.APP, MUSIK.APP, Cour.APP, Dist.APP, written into\n"
           "the current directory (an existing one is replaced), 21 lines of code page 437\n"
           "text ending CR LF.\n"
           "\n"
           "Exit status: 0 after Esc; 255 after a break, a hang-up or the idle timeout; 64\n"
           "for a bad command line; 74 when this text cannot be written; otherwise the\n"
           "error number of a failed file operation, with the line\n"
           "'Runtime error NNN at SSSS:OOOO.' on standard output.\n"
           "\n"
           "Manual: man 6 zorkat-app\n";
}

// The literals around ZORKAT_VERSION join into one before the string is built, so the first line
// reads, for example, zorkat-app 0.
std::string versionText() {
    return std::string(programName) + " " ZORKAT_VERSION "\n" +
           "Copyright (c) the zorkat-app authors. Free software under the MIT licence:\n"
           "there is NO WARRANTY. The licence is in /usr/share/doc/zorkat-app/copyright\n"
           "once installed as a package (share/doc/zorkat-app/LICENSE under another\n"
           "install prefix), and in the file LICENSE with the sources.\n";
}

}  // namespace zorkat
