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
#define ZORKAT_VERSION "0"
#endif

UsageError errorOf(std::string text) { return UsageError{std::string(programName) + ": " + text}; }

std::optional<CharsetChoice> charsetNamed(std::string_view value) {
    if (value == "auto") return CharsetChoice::automatic;
    if (value == "utf8") return CharsetChoice::utf8;
    if (value == "cp437") return CharsetChoice::cp437;
    return std::nullopt;
}

// Whole seconds, digits only: no sign, no unit, no blanks. 0 switches the timeout off.
std::optional<std::chrono::seconds> secondsIn(std::string_view value) {
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    long long seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    if (seconds > longestIdleTimeout.count()) return std::nullopt;
    return std::chrono::seconds{seconds};
}

enum class OptionName { help, version, charset, archive, idleTimeout };

struct OptionSpec {
    std::string_view name;
    OptionName id;
    bool takesValue;
};

constexpr std::array optionSpecs{
    OptionSpec{"--help", OptionName::help, false},
    OptionSpec{"--version", OptionName::version, false},
    OptionSpec{"--charset", OptionName::charset, true},
    OptionSpec{"--archive", OptionName::archive, true},
    OptionSpec{"--idle-timeout", OptionName::idleTimeout, true},
};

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
            if (at + 1 < arguments.size()) {
                return errorOf("unexpected argument " + quoted(arguments[at + 1]) +
                               " (the program takes options only)");
            }
            break;
        }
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
        if (!spec->takesValue && value) return errorOf("option " + quoted(name) + " takes no value");
        if (spec->takesValue && !value) return errorOf("option " + quoted(name) + " needs a value");

        const auto index = static_cast<std::size_t>(spec - optionSpecs.data());
        if (seen[index]) return errorOf("option " + quoted(name) + " is given twice");
        seen[index] = true;

        switch (spec->id) {
            case OptionName::help: help = true; break;
            case OptionName::version: version = true; break;
            case OptionName::charset:
                if (auto charset = charsetNamed(*value)) {
                    options.charset = *charset;
                } else {
                    return errorOf("bad value " + quoted(*value) + " for --charset (auto, utf8 or cp437)");
                }
                break;
            case OptionName::archive:
                if (value->empty()) return errorOf("option '--archive' needs a directory");
                options.archiveDirectory = std::string(*value);
                break;
            case OptionName::idleTimeout:
                if (auto seconds = secondsIn(*value)) {
                    if (seconds->count() > 0) options.idleTimeout = *seconds;
                } else {
                    return errorOf("bad value " + quoted(*value) + " for --idle-timeout (whole seconds, 0 to " +
                                   std::to_string(longestIdleTimeout.count()) + ")");
                }
                break;
        }
    }
    if (help) return HelpRequest{};
    if (version) return VersionRequest{};
    return RunRequest{options};
}

std::variant<RunOptions, int> settleCommandLine(int argc, const char* const* argv, std::ostream& out,
                                                std::ostream& err) {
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
        out << (std::holds_alternative<HelpRequest>(request) ? helpText() : versionText()) << std::flush;
        if (out) return 0;
        err << programName << ": cannot write to standard output\n" << std::flush;
        return exitOutputError;
    }
    err << std::get<UsageError>(request).message << '\n' << usageText() << std::flush;
    return exitUsageError;
}

std::string usageText() {
    return "Usage: zorkat-app [--charset=auto|utf8|cp437] [--archive=DIR] [--idle-timeout=SECONDS]\n"
           "       zorkat-app --help | --version\n";
}

std::string helpText() {
    return usageText() +
           "\n"
           "The ZORKAT application-form generator. Tag the kinds of application on the menu with\n"
           "Space, press Enter, fill in each form and confirm it with Y; Esc on the menu ends it.\n"
           "\n"
           "Options:\n"
           "  --charset=auto|utf8|cp437  how glyphs are sent and typed text is read: as the terminal\n"
           "                             answers, else by the locale (auto, the default), as UTF-8,\n"
           "                             or as code page 437 bytes\n"
           "  --archive=DIR              also keep a copy of every written file in DIR (created if\n"
           "                             missing) under a name never reused, such as\n"
           "                             20261213-154501-ANSI.APP\n"
           "  --idle-timeout=SECONDS     end like a hang-up when no key comes for this long (the\n"
           "                             bell rings ten seconds before); 0 or absent: never\n"
           "  --help                     show this text and exit\n"
           "  --version                  show the version and licence and exit\n"
           "\n"
           "Files: ANSI.APP, VGA.APP, RIP.APP, MUSIK.APP, Cour.APP, Dist.APP, written into the current\n"
           "directory (an existing one is replaced), 21 lines of code page 437 text ending CR LF.\n"
           "\n"
           "Exit status: 0 after Esc; 255 after a break, a hang-up or the idle timeout; 64 for a bad\n"
           "command line; 74 when this text cannot be written; otherwise the error number of a failed\n"
           "file operation, with the line 'Runtime error NNN at SSSS:OOOO.' on standard output.\n"
           "\n"
           "Manual: man 6 zorkat-app\n";
}

std::string versionText() {
    return std::string(programName) + " " ZORKAT_VERSION "\n" +
           "Copyright (c) the zorkat-app authors. Free software under the MIT licence: there is NO\n"
           "WARRANTY. The licence is in /usr/share/doc/zorkat-app/copyright once installed as a\n"
           "package (share/doc/zorkat-app/LICENSE under another install prefix), and in the file\n"
           "LICENSE with the sources.\n";
}

}  // namespace zorkat
