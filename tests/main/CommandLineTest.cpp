/*
 * Tests the command-line layer in two steps. parseCommandLine turns the arguments into a variant
 * holding a run request with its options, a help request, a version request or a usage error.
 * settleCommandLine takes argc and argv, prints help, version or error text to the streams it is
 * given, and returns either RunOptions or an exit status. The cases cover accepted spellings, bad
 * lines and their messages, which request wins over which, the output streams, fitting 80 columns,
 * and standard output that takes nothing.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <array>

#include <sstream>
#include <vector>

namespace zorkat {
namespace {

using namespace std::chrono_literals;

// Takes the vector by value so each test can pass a braced list of literals.
CommandLineRequest parse(std::vector<std::string_view> arguments) { return parseCommandLine(arguments); }

struct GoodLine {
    std::vector<std::string_view> arguments;
    CharsetChoice charset;
    std::optional<std::string> archive;
    // std::nullopt means the line sets no archive directory or no idle timeout.
    std::optional<std::chrono::seconds> idle;
};

TEST(CommandLine, OptionsOfARun) {
    // An option's value may follow "=" or come as the next argument. Only the first "=" splits, so
    // "a=b" stays whole. An idle timeout of 0 means none, leading zeros are accepted, 86400 is the
    // largest value allowed, and a trailing "--" with nothing after it is accepted.
    const std::vector<GoodLine> lines{
        {{}, CharsetChoice::automatic, std::nullopt, std::nullopt},
        {{"--charset=auto"}, CharsetChoice::automatic, std::nullopt, std::nullopt},
        {{"--charset=utf8"}, CharsetChoice::utf8, std::nullopt, std::nullopt},
        {{"--charset=cp437"}, CharsetChoice::cp437, std::nullopt, std::nullopt},
        {{"--charset", "cp437"}, CharsetChoice::cp437, std::nullopt, std::nullopt},
        {{"--charset=locale"}, CharsetChoice::locale, std::nullopt, std::nullopt},
        {{"--archive=/srv/bbs/apps"}, CharsetChoice::automatic, "/srv/bbs/apps", std::nullopt},
        {{"--archive", "apps dir"}, CharsetChoice::automatic, "apps dir", std::nullopt},
        {{"--archive=a=b"}, CharsetChoice::automatic, "a=b", std::nullopt},
        {{"--idle-timeout=300"}, CharsetChoice::automatic, std::nullopt, 300s},
        {{"--idle-timeout", "1"}, CharsetChoice::automatic, std::nullopt, 1s},
        {{"--idle-timeout=86400"}, CharsetChoice::automatic, std::nullopt, 86400s},
        {{"--idle-timeout=0"}, CharsetChoice::automatic, std::nullopt, std::nullopt},
        {{"--idle-timeout=007"}, CharsetChoice::automatic, std::nullopt, 7s},
        {{"--idle-timeout=60", "--archive=x", "--charset=utf8", "--"}, CharsetChoice::utf8, "x", 60s},
    };
    for (const GoodLine& line : lines) {
        const CommandLineRequest request = parse(line.arguments);
        const auto* run = std::get_if<RunRequest>(&request);
        // Prints the first argument so a failing case can be found in the output.
        ASSERT_NE(run, nullptr) << (line.arguments.empty() ? "(none)" : line.arguments.front());
        EXPECT_EQ(run->options.charset, line.charset);
        EXPECT_EQ(run->options.archiveDirectory, line.archive);
        EXPECT_EQ(run->options.idleTimeout, line.idle);
    }
}

TEST(CommandLine, ConfinementIsOnUnlessTurnedOff) {
    const CommandLineRequest plain = parse({"--archive=x"});
    // Confinement is on unless --no-confine is given, and turning it off leaves the other options
    // as parsed.
    EXPECT_TRUE(std::get<RunRequest>(plain).options.confine);
    const CommandLineRequest off = parse({"--archive=x", "--no-confine", "--charset=utf8"});
    EXPECT_FALSE(std::get<RunRequest>(off).options.confine);
    EXPECT_EQ(std::get<RunRequest>(off).options.charset, CharsetChoice::utf8);
}

TEST(CommandLine, HelpAndVersionWinOverARunButNotOverAnError) {
    // Help wins over a run and over --version in either order, but any error on the line wins over
    // help.
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"--help"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"--charset=utf8", "--help"})));
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"--version", "--help"})));
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(parse({"--version"})));
    EXPECT_TRUE(std::holds_alternative<UsageError>(parse({"--help", "--bogus"})));
}

TEST(CommandLine, BadLinesNameWhatIsWrong) {
    // Option names must match exactly and in case, so "--Help" and "--vers" are unknown.
    // Single-dash and bare words are unexpected arguments, as is anything after "--". An empty
    // value is a bad value for --charset but "needs a directory" for --archive. Giving an option
    // twice is refused. The idle timeout accepts plain digits up to 86400 only, and a value too
    // large for any integer is refused too.
    const std::vector<std::pair<std::vector<std::string_view>, std::string_view>> lines{
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"--Help"}, "unknown option '--Help'"},
        {{"--vers"}, "unknown option '--vers'"},
        {{"-h"}, "unexpected argument '-h'"},
        {{"ANSI.APP"}, "unexpected argument 'ANSI.APP'"},
        {{"--", "x"}, "unexpected argument 'x'"},
        {{"-"}, "unexpected argument '-'"},
        {{""}, "unexpected argument ''"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--version="}, "option '--version' takes no value"},
        {{"--charset"}, "option '--charset' needs a value"},
        {{"--charset="}, "bad value '' for --charset"},
        {{"--charset=UTF-8"}, "bad value 'UTF-8' for --charset"},
        {{"--charset=latin1"}, "bad value 'latin1' for --charset"},
        {{"--charset=utf8", "--charset=cp437"}, "option '--charset' is given twice"},
        {{"--archive"}, "option '--archive' needs a value"},
        {{"--archive="}, "option '--archive' needs a directory"},
        {{"--idle-timeout"}, "option '--idle-timeout' needs a value"},
        {{"--idle-timeout="}, "bad value '' for --idle-timeout"},
        {{"--idle-timeout=-5"}, "bad value '-5' for --idle-timeout"},
        {{"--idle-timeout=+5"}, "bad value '+5' for --idle-timeout"},
        {{"--idle-timeout=5s"}, "bad value '5s' for --idle-timeout"},
        {{"--idle-timeout= 5"}, "bad value ' 5' for --idle-timeout"},
        {{"--idle-timeout=1.5"}, "bad value '1.5' for --idle-timeout"},
        {{"--idle-timeout=86401"}, "bad value '86401' for --idle-timeout"},
        {{"--idle-timeout=99999999999999999999999"}, "bad value '99999999999999999999999'"},
        {{"--no-confine=yes"}, "option '--no-confine' takes no value"},
        {{"--no-confine", "--no-confine"}, "option '--no-confine' is given twice"},
        {{"--no-confines"}, "unknown option '--no-confines'"},
    };
    for (const auto& [arguments, expected] : lines) {
        const CommandLineRequest request = parse(arguments);
        const auto* error = std::get_if<UsageError>(&request);
        ASSERT_NE(error, nullptr) << expected;
        // Every message starts with the program name, contains the expected text anywhere and fits
        // on one line.
        EXPECT_TRUE(error->message.starts_with("zorkat-app: ")) << error->message;
        EXPECT_NE(error->message.find(expected), std::string::npos) << error->message;
        EXPECT_EQ(error->message.find('\n'), std::string::npos) << "one line: " << error->message;
    }
}

struct Settled {
    // Holds RunOptions when the program should go on to a run, or the exit status when settling
    // already ended it.
    std::variant<RunOptions, int> result;
    std::string out;
    std::string err;
};

Settled settle(std::vector<const char*> arguments) {
    // Puts the program name in front as argv[0], so callers list only the real arguments.
    arguments.insert(arguments.begin(), "zorkat-app");
    std::ostringstream out;
    std::ostringstream err;
    auto result = settleCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err);
    return {std::move(result), out.str(), err.str()};
}

TEST(CommandLine, SettlingPrintsToTheRightStreamWithTheRightStatus) {
    const Settled help = settle({"--help"});
    EXPECT_EQ(std::get<int>(help.result), 0);
    // Help goes to out with status 0, begins with usageText() and names each option.
    EXPECT_TRUE(help.out.starts_with(usageText()));
    for (std::string_view mentioned :
         {"--charset", "--archive", "--idle-timeout", "--no-confine", "Exit status", "ANSI.APP", "64"}) {
        EXPECT_NE(help.out.find(mentioned), std::string::npos) << mentioned;
    }
    EXPECT_TRUE(help.err.empty());

    const Settled version = settle({"--version"});
    EXPECT_EQ(std::get<int>(version.result), 0);
    // The first line of the version text is the program name with ZORKAT_VERSION.
    EXPECT_TRUE(version.out.starts_with("zorkat-app " ZORKAT_VERSION "\n")) << version.out;
    EXPECT_NE(version.out.find("MIT"), std::string::npos);
    EXPECT_NE(version.out.find("/usr/share/doc/zorkat-app/copyright"), std::string::npos) << "where a package keeps it";
    EXPECT_TRUE(version.err.empty());
    const auto note = [] { return std::string("Confinement: none\n"); };
    std::ostringstream out;
    std::ostringstream err;
    const std::array arguments{"zorkat-app", "--version"};
    // The optional fifth argument is a callable whose text is printed right after the version
    // text.
    settleCommandLine(2, arguments.data(), out, err, note);
    EXPECT_EQ(out.str(), version.out + "Confinement: none\n") << "the platform's note follows the version";

    const Settled bad = settle({"--colour"});
    EXPECT_EQ(std::get<int>(bad.result), exitUsageError);
    EXPECT_TRUE(bad.out.empty());
    // A bad option writes its message and then the usage text to err, returns exitUsageError, and
    // leaves out empty.
    EXPECT_EQ(bad.err, "zorkat-app: unknown option '--colour'\n" + usageText());

    const Settled run = settle({"--charset=cp437"});
    // A run prints nothing and hands back the parsed options.
    ASSERT_TRUE(std::holds_alternative<RunOptions>(run.result));
    EXPECT_EQ(std::get<RunOptions>(run.result).charset, CharsetChoice::cp437);
    EXPECT_TRUE(run.out.empty() && run.err.empty());
}

// An 80-column terminal shows every line whole: a longer one wraps mid-word.
TEST(CommandLine, HelpVersionAndUsageFitEightyColumns) {
    // "--colour" is included so the usage-error output is checked against the same width limit and
    // tab rule.
    for (const char* option : {"--help", "--version", "--colour"}) {
        SCOPED_TRACE(option);
        const Settled settled = settle({option});
        std::istringstream text(settled.out + settled.err);
        int lines = 0;
        for (std::string line; std::getline(text, line); ++lines) {
            EXPECT_LE(line.size(), 80U) << line;
            EXPECT_EQ(line.find('\t'), std::string::npos) << line;
        }
        // More than one line proves the text was split into lines rather than written as one long
        // one.
        EXPECT_GT(lines, 1);
    }
}

// Standard output that takes nothing (a full disk, `> /dev/full`): the text did not arrive.
TEST(CommandLine, HelpOrVersionThatCannotBeWrittenIsAFailure) {
    // overflow always returns end-of-file, so the first character written fails and the ostream
    // sets its bad bit.
    struct Refusing : std::streambuf {
        int overflow(int) override { return traits_type::eof(); }
    };
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        Refusing refusing;
        std::ostream out(&refusing);
        std::ostringstream err;
        const std::array arguments{"zorkat-app", option};
        const auto result = settleCommandLine(2, arguments.data(), out, err);
        // Text that cannot be written gives exitOutputError instead of 0, with the message on err.
        EXPECT_EQ(std::get<int>(result), exitOutputError);
        EXPECT_EQ(err.str(), "zorkat-app: cannot write to standard output\n");
    }
}

}  // namespace
}  // namespace zorkat
