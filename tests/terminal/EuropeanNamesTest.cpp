// The table of European names typed as answers, on every way into the program on POSIX: a UTF-8
// terminal, plain pipes, and single-byte terminals in a Latin-1 and a Latin-2 locale. The files
// must hold each name as tests/support/european-names.tsv says, and the screen shows the letters
// as they are stored while they are typed.
#include <gtest/gtest.h>

#include <iconv.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "EuropeanNames.h"
#include "PipeRun.h"
#include "PtyProcess.h"
#include "ScratchDirectory.h"
#include "ScratchLocale.h"
#include "ScreenComparison.h"

namespace zorkat::testing {
namespace {

std::vector<std::string> typedAnswers(const NamesSession& session) {
    std::vector<std::string> typed;
    for (const EuropeanName& answer : session.answers) typed.push_back(answer.typed);
    return typed;
}

// `utf8` in the single-byte `charset`, or nothing where the set lacks one of its characters.
std::optional<std::string> encodedIn(const std::string& charset, const std::string& utf8) {
    const iconv_t converter = iconv_open(charset.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in = utf8, out(utf8.size(), '\0');
    char* inPlace = in.data();
    char* outPlace = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t done = iconv(converter, &inPlace, &inLeft, &outPlace, &outLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// A single-byte locale built for the test, named for the program through LOCPATH (this process's
// environment, which the pseudo-terminal's program inherits).
struct SingleByteLocale {
    std::string language;
    std::string charset;
    std::optional<std::string> name;
    ScratchDirectory directory{"locale"};

    SingleByteLocale(std::string lang, std::string set) : language(std::move(lang)), charset(std::move(set)) {
        // Looked up (and kept) before LOCPATH is set: glibc keeps what newlocale makes of LOCPATH,
        // which LeakSanitizer would report.
        static_cast<void>(utf8Locale());
        name = buildScratchLocale(directory.path, language, charset);
        if (name) setenv("LOCPATH", directory.path.c_str(), 1);
    }
    ~SingleByteLocale() { unsetenv("LOCPATH"); }
    SingleByteLocale(const SingleByteLocale&) = delete;
    SingleByteLocale& operator=(const SingleByteLocale&) = delete;

    // The names this set can type, and the session's keys in its bytes.
    [[nodiscard]] std::vector<EuropeanName> typeable(const std::vector<EuropeanName>& names) const {
        std::vector<EuropeanName> kept;
        for (const EuropeanName& candidate : names) {
            if (encodedIn(charset, candidate.typed)) kept.push_back(candidate);
        }
        return kept;
    }
    [[nodiscard]] std::string keysOf(const NamesSession& session) const {
        std::vector<std::string> typed;
        for (const EuropeanName& answer : session.answers) typed.push_back(*encodedIn(charset, answer.typed));
        return sessionKeys(typed, session.files.size());
    }
};

class EuropeanNames : public ::testing::Test {
protected:
    PtyProcess& start(PtyProgram program, EmulatedTerminal terminal = {}) {  // in `scratch`
        program.path = ZORKAT_APP_PATH;
        program.workingDirectory = scratch.path.string();
        pty.emplace(program, terminal);
        EXPECT_TRUE(pty->pumpUntil([this] { return pty->screen().onAlternateScreen(); }));
        return *pty;
    }

    const std::vector<EuropeanName> names = readEuropeanNames(ZORKAT_EUROPEAN_NAMES);
    const NamesSession session = namesSession(names);
    ScratchDirectory scratch{"names"};
    std::optional<PtyProcess> pty;
};

TEST_F(EuropeanNames, TypedInAUtf8Terminal) {
    ASSERT_FALSE(utf8Locale().empty()) << "no UTF-8 locale on this system";
    PtyProcess& terminal = start({});
    terminal.type(sessionKeys(typedAnswers(session), session.files.size()));
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_EQ(namesSessionFault(session, scratch.path), "");
}

TEST_F(EuropeanNames, ThroughPipesInAUtf8Locale) {
    ASSERT_FALSE(utf8Locale().empty()) << "no UTF-8 locale on this system";
    const PipeRun run = runThroughPipes(PipeProgram{{ZORKAT_APP_PATH}, {}, utf8Locale(), scratch.path},
                                        sessionKeys(typedAnswers(session), session.files.size()));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(namesSessionFault(session, scratch.path), "");
}

// What the candidate sees while typing is what the file will hold.
TEST_F(EuropeanNames, TheScreenShowsTheLettersAsStored) {
    PtyProcess& terminal = start({});
    terminal.type("x \r\xc5\x81ukasz \xc5\xbb\xc3\xb3\xc5\x82\xc4\x87 I\xe2\x80\x99m \xe2\x80\x9ex\xe2\x80\x9d");
    const std::u32string shown = U"Lukasz Zólc I'm \"x\"";
    const terminal::Place after{9 + static_cast<int>(shown.size()), 5};  // the cursor comes last in a frame
    EXPECT_TRUE(terminal.pumpUntil(
        [&] {
            return terminal.screen().rowText(5).find(shown) != std::u32string::npos &&
                   terminal.screen().cursor() == after;
        },
        std::chrono::seconds(10)))
        << toUtf8(terminal.screen().rowText(5));
    terminal.type("\x1c");
    EXPECT_EQ(terminal.waitForExit(), 255);
}

// A terminal in a Latin-1 or Latin-2 locale that does not answer the probe: the locale says how
// typed bytes are read. Every name the set can type is stored as the table says.
TEST_F(EuropeanNames, TypedInSingleByteLocales) {
    for (const auto& [language, charset] : {std::pair{"de_DE", "ISO-8859-1"}, {"pl_PL", "ISO-8859-2"}}) {
        SCOPED_TRACE(charset);
        const SingleByteLocale locale(language, charset);
        if (!locale.name) {
            GTEST_SKIP() << "cannot build the locale " << language << "." << charset
                         << " (localedef, Debian's locales)";
        }
        const std::vector<EuropeanName> typeable = locale.typeable(names);
        EXPECT_GE(typeable.size(), 30u);
        const NamesSession inThisSet = namesSession(typeable);

        ScratchDirectory files{"names"};
        PtyProgram program;
        program.path = ZORKAT_APP_PATH;
        program.workingDirectory = files.path.string();
        program.locale = *locale.name;
        PtyProcess terminal(program, EmulatedTerminal{Decoding::singleByte, false});
        terminal.type(locale.keysOf(inThisSet));
        EXPECT_EQ(terminal.waitForExit(), 0);
        EXPECT_EQ(namesSessionFault(inThisSet, files.path), "");

        ScratchDirectory piped{"names"};
        const PipeRun run = runThroughPipes(
            PipeProgram{{ZORKAT_APP_PATH}, {{"LOCPATH", locale.directory.path.string()}}, *locale.name, piped.path},
            locale.keysOf(inThisSet));
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(namesSessionFault(inThisSet, piped.path), "");
    }
}

// In a Latin-1 terminal the letters show as typed (folded where the code page lacks them), and
// the pictures' lines and blocks as ASCII: never a C1 control or UTF-8, which such a terminal would
// show as other letters or act on. (The emulator reads single bytes as 7-bit, so the bytes are
// looked at.) This terminal answers the probe, as xterm +u8 and PuTTY do: "not UTF-8", and the
// locale says which single-byte set.
TEST_F(EuropeanNames, ALatin1TerminalShowsTheLettersAndAsciiLines) {
    const SingleByteLocale locale("de_DE", "ISO-8859-1");
    if (!locale.name) GTEST_SKIP() << "cannot build the locale de_DE.ISO-8859-1 (localedef, Debian's locales)";
    PtyProgram program;
    program.locale = *locale.name;
    PtyProcess& terminal = start(program, EmulatedTerminal{Decoding::singleByte, true});
    terminal.type(
        "x \rM\xfcller \xd8"
        "degaard \xe5");  // Müller Ødegaard å in Latin-1
    const std::string shown = "M\xfcller Odegaard \xe5";
    EXPECT_TRUE(terminal.pumpUntil([&] { return terminal.output().find(shown) != std::string::npos; },
                                   std::chrono::seconds(10)));
    const std::string& output = terminal.output();
    EXPECT_TRUE(std::none_of(output.begin(), output.end(), [](char c) {
        return (static_cast<std::uint8_t>(c) & 0xE0) == 0x80;
    })) << "a C1 control byte or UTF-8";
    EXPECT_NE(output.find("--"), std::string::npos) << "the pictures' lines as ASCII";
    EXPECT_NE(output.find('|'), std::string::npos);
    terminal.type("\x1c");
    EXPECT_EQ(terminal.waitForExit(), 255);
}

}  // namespace
}  // namespace zorkat::testing
