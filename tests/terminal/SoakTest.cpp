// The real program in a pseudo-terminal under a long run of hostile typing: random bytes and real
// key sequences in random chunks with random pauses, window-size changes and suspends mixed in,
// then an end by the break key, a signal or a hang-up. Whatever comes, it must end by itself with
// status 0 or 255, write only well-formed application files and give the terminal back.
//
// Each session is planned from its own seed, printed on failure. ZORKAT_SOAK_SEED=<seed> runs that
// one session again (the same keys, chunks, pauses and resizes; only the scheduling differs);
// ZORKAT_SOAK_SECONDS=<n> soaks for longer than the default few seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "ApplicationFileCheck.h"
#include "FileContents.h"
#include "KindsTable.h"
#include "PtyProcess.h"
#include "ScratchDirectory.h"

namespace zorkat::testing {
namespace {

using namespace std::chrono_literals;
using Random = std::mt19937_64;

// ---- The plan of one session: what is typed and done, decided from the seed alone ----

struct Typing {
    std::string bytes;
    std::chrono::milliseconds pauseAfter{0};
};
struct Resize {
    int columns;
    int rows;
};
struct Suspend {};  // SIGTSTP, then SIGCONT once the program has stopped
using Step = std::variant<Typing, Resize, Suspend>;

enum class Ending { breakKey, terminate, interrupt, hangUpSignal, hangUp };
const char* nameOf(Ending ending) {
    switch (ending) {
        case Ending::breakKey: return "the break key";
        case Ending::terminate: return "SIGTERM";
        case Ending::interrupt: return "SIGINT";
        case Ending::hangUpSignal: return "SIGHUP";
        case Ending::hangUp: break;
    }
    return "a hang-up";
}

struct Plan {
    std::vector<Step> steps;
    Ending ending = Ending::breakKey;
};

constexpr char breakKey = '\x1c';  // Ctrl-\, the terminal's quit character

int between(Random& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
bool chance(Random& random, double p) { return std::bernoulli_distribution(p)(random); }
template <typename T, std::size_t N>
const T& pick(Random& random, const T (&choices)[N]) {
    return choices[static_cast<std::size_t>(between(random, 0, static_cast<int>(N) - 1))];
}

// Text for an answer. Never N or n: at the review either asks for a number, and what follows
// would then be read as the entry, which selects nothing unless it is one. Corrections come as
// whole tokens instead.
std::string answerText(Random& random) {
    constexpr std::string_view ascii = "aBcZeyYq07 .#$-~'\"";
    static const char* const glyphs[] = {
        "\xC3\xA9",      // é: in code page 437
        "\xE2\x96\x91",  // ░
        "\xE2\x94\x80",  // ─
        "\xE2\x82\xAC",  // €: not in code page 437, dropped
    };
    std::string text;
    const int length = between(random, 0, chance(random, 0.05) ? 140 : 10);  // now and then past 126
    for (int i = 0; i < length; ++i) {
        if (chance(random, 0.8)) {
            text += ascii[static_cast<std::size_t>(between(random, 0, static_cast<int>(ascii.size()) - 1))];
        } else {
            text += pick(random, glyphs);
        }
    }
    return text;
}

std::string randomBytes(Random& random) {
    std::string bytes;
    const int length = between(random, 1, 12);
    while (static_cast<int>(bytes.size()) < length) {
        const auto byte = static_cast<char>(between(random, 0, 255));
        if (byte != breakKey && byte != 'N' && byte != 'n') bytes += byte;
    }
    return bytes;
}

// One token: a key or a few, as a person (or a line full of noise) would send them.
std::string token(Random& random) {
    static const char* const menuKeys[] = {"\x1b[A", "\x1b[B", "\x1bOA", "\x1bOB", "\x1b[1;5B", "\x1b[1;2A"};
    static const char* const otherKeys[] = {"\x1b[C",   "\x1b[D",  "\x1b[H",  "\x1b[F", "\x1b[2~",
                                            "\x1b[3~",  "\x1b[5~", "\x1b[6~", "\x1bOP", "\x1b[15~",
                                            "\x1b[24~", "\x1b[1~", "\x1b[[A", "\x1bOH", "\x1b[200~"};
    static const char controlKeys[] = {'\x7f', '\x08', '\x13', '\x01', '\x04', '\x06',
                                       '\x03', '\x1a', '\x11', '\x0a', '\0'};
    static const char* const numbers[] = {"1",  "2", "3",  "9",  "12", "14", "15",  "16", "17",
                                          "20", "0", "-1", "21", "99", "$F", "  4", "+5", "7 8"};
    const int roll = between(random, 1, 1000);
    if (roll <= 330) return answerText(random) + (chance(random, 0.8) ? "\r" : "");
    if (roll <= 440) return "\r";
    if (roll <= 530) return " ";
    if (roll <= 630) return pick(random, menuKeys);
    if (roll <= 680) return pick(random, otherKeys);
    if (roll <= 740) return std::string(1, pick(random, controlKeys));
    if (roll <= 810) return chance(random, 0.5) ? "Y" : "y";
    if (roll <= 850) return std::string(chance(random, 0.5) ? "N" : "n") + pick(random, numbers) + "\r";
    if (roll <= 995) return randomBytes(random);
    return "\x1b";  // a lone Esc: ends the program at the menu (status 0)
}

std::chrono::milliseconds pause(Random& random) {
    const int roll = between(random, 1, 100);
    if (roll <= 70) return 0ms;
    if (roll <= 96) return std::chrono::milliseconds(between(random, 1, 15));
    return std::chrono::milliseconds(between(random, 40, 120));  // long enough to end an Esc alone
}

Plan planSession(std::uint64_t seed) {
    Random random(seed);
    Plan plan;
    const int byteBudget = between(random, 1000, 4000);
    std::string stream;
    std::vector<std::size_t> loneEscAt;  // where a pause must follow so the Esc stands alone
    while (static_cast<int>(stream.size()) < byteBudget) {
        const std::string next = token(random);
        stream += next;
        if (next == "\x1b") loneEscAt.push_back(stream.size());
    }
    std::size_t at = 0;
    auto nextLoneEsc = loneEscAt.begin();
    while (at < stream.size()) {
        const std::size_t length =
            static_cast<std::size_t>(chance(random, 0.8) ? between(random, 1, 8) : between(random, 9, 200));
        std::size_t end = std::min(stream.size(), at + length);
        while (nextLoneEsc != loneEscAt.end() && *nextLoneEsc <= at) ++nextLoneEsc;
        const bool escEnds = nextLoneEsc != loneEscAt.end() && *nextLoneEsc <= end;
        if (escEnds) end = *nextLoneEsc;
        plan.steps.emplace_back(Typing{stream.substr(at, end - at), escEnds ? 80ms : pause(random)});
        at = end;
        if (chance(random, 0.02)) {
            const bool roomy = chance(random, 0.5);
            plan.steps.emplace_back(Resize{roomy ? between(random, 80, 140) : between(random, 20, 100),
                                           roomy ? between(random, 25, 50) : between(random, 5, 30)});
        }
        if (chance(random, 0.002)) plan.steps.emplace_back(Suspend{});
    }
    plan.ending = static_cast<Ending>(between(random, 0, 4));
    return plan;
}

// ---- Checks ----

// Which parts of two terminal modes differ, for a failure message.
std::string differences(const termios& now, const termios& before) {
    std::ostringstream text;
    text << std::hex;
    auto flags = [&](const char* name, tcflag_t a, tcflag_t b) {
        if (a != b) text << name << " 0x" << a << " (was 0x" << b << ") ";
    };
    flags("c_iflag", now.c_iflag, before.c_iflag);
    flags("c_oflag", now.c_oflag, before.c_oflag);
    flags("c_cflag", now.c_cflag, before.c_cflag);
    flags("c_lflag", now.c_lflag, before.c_lflag);
    for (std::size_t i = 0; i < NCCS; ++i) {
        if (now.c_cc[i] != before.c_cc[i])
            text << "c_cc[" << std::dec << i << "] " << int{now.c_cc[i]} << std::hex << " ";
    }
    return text.str();
}

const KindSpec* kindWritingTo(const std::string& fileName) {
    for (const KindSpec& kind : kindsTable()) {
        if (kind.fileName == fileName) return &kind;
    }
    return nullptr;
}

// The last bytes the program wrote, with control bytes shown, for a failure message.
std::string printable(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\n' || (b >= 32 && b != 127)) {
            text += c;
        } else if (b == 0x1b) {
            text += "\\e";
        } else if (b != '\r') {
            text += "^" + std::string(1, static_cast<char>(b ^ 0x40));
        }
    }
    return text;
}

struct Tally {
    int sessions = 0;
    std::size_t bytes = 0;
    int files = 0;
    int endedByThemselves = 0;  // Esc at the menu, before the planned end
};

// ---- One session ----

class Soak : public ::testing::Test {
protected:
    void runSession(std::uint64_t seed, std::chrono::steady_clock::time_point deadline);

    Tally tally;
};

void Soak::runSession(std::uint64_t seed, std::chrono::steady_clock::time_point deadline) {
    const std::string rerun =
        "session seed " + std::to_string(seed) + " (rerun: ZORKAT_SOAK_SEED=" + std::to_string(seed) + ")";
    SCOPED_TRACE(rerun);
    const Plan plan = planSession(seed);
    ScratchDirectory directory("soak");
    PtyProgram program;
    program.path = ZORKAT_APP_PATH;
    program.workingDirectory = directory.path.string();
    PtyProcess pty(program);
    std::string tail;  // the program's last output, for the failure message
    auto keepTail = [&] {
        tail += pty.output();
        pty.clearOutput();
        if (tail.size() > 3000) tail.erase(0, tail.size() - 3000);
    };
    auto diagnosis = [&] {
        keepTail();
        return "\nlast output:\n" + printable(tail);
    };

    // Keys typed before the program has the terminal meet the terminal's own line discipline
    // (Ctrl-Z would stop it there): wait for the take-over.
    ASSERT_TRUE(pty.pumpUntil([&] { return pty.screen().onAlternateScreen(); })) << diagnosis();
    bool hungUp = false;
    std::string endedBy = "an exception";
    try {
        for (const Step& step : plan.steps) {
            if (pty.exited() || std::chrono::steady_clock::now() > deadline) break;
            if (const auto* typing = std::get_if<Typing>(&step)) {
                if (!pty.type(typing->bytes, 10s)) break;
                tally.bytes += typing->bytes.size();
                const auto until = std::chrono::steady_clock::now() + typing->pauseAfter;
                do {
                    pty.readFor(std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
                } while (std::chrono::steady_clock::now() < until && !pty.exited());
            } else if (const auto* resize = std::get_if<Resize>(&step)) {
                pty.resize(resize->columns, resize->rows);
            } else {
                pty.signal(SIGTSTP);
                if (pty.pumpUntil([&] { return pty.programStopped(); }, 10s)) {
                    EXPECT_TRUE(sameMode(pty.terminalMode(), pty.modeBefore())) << "stopped with the terminal raw";
                    EXPECT_FALSE(pty.screen().onAlternateScreen()) << "stopped on the alternate screen";
                } else {
                    EXPECT_TRUE(pty.exited()) << "SIGTSTP did not stop it" << diagnosis();
                }
                pty.signal(SIGCONT);
                EXPECT_TRUE(pty.pumpUntil([&] { return pty.exited() || pty.screen().onAlternateScreen(); }, 10s))
                    << "no take-over after SIGCONT" << diagnosis();
            }
            keepTail();
        }
        if (pty.exited()) {
            ++tally.endedByThemselves;
            endedBy = "an end of its own (Esc at the menu)";
        } else {
            endedBy = nameOf(plan.ending);
            switch (plan.ending) {
                case Ending::breakKey: pty.type(std::string(1, breakKey), 10s); break;
                case Ending::terminate: pty.signal(SIGTERM); break;
                case Ending::interrupt: pty.signal(SIGINT); break;
                case Ending::hangUpSignal: pty.signal(SIGHUP); break;
                case Ending::hangUp:
                    pty.closeTerminal();
                    hungUp = true;
                    break;
            }
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << diagnosis();
    }
    ++tally.sessions;

    const std::optional<int> status = pty.waitForExit(20s);
    ASSERT_TRUE(status) << "still running 20 s after " << endedBy << diagnosis();
    EXPECT_TRUE(*status == 0 || *status == 255) << "exit status " << *status << " after " << endedBy << diagnosis();
    if (!hungUp) {  // after a hang-up there is no terminal left to give back
        EXPECT_TRUE(sameMode(pty.terminalMode(), pty.modeBefore()))
            << "terminal modes not restored after " << endedBy << ": "
            << differences(pty.terminalMode(), pty.modeBefore());
        EXPECT_FALSE(pty.screen().onAlternateScreen())
            << "left on the alternate screen after " << endedBy << diagnosis();
        EXPECT_TRUE(pty.screen().cursorVisible()) << "cursor left hidden after " << endedBy << diagnosis();
    }
    for (const auto& entry : std::filesystem::directory_iterator(directory.path)) {
        const std::string name = entry.path().filename().string();
        const KindSpec* kind = kindWritingTo(name);
        if (kind == nullptr || !entry.is_regular_file()) {
            ADD_FAILURE() << "unexpected entry " << name;
            continue;
        }
        ++tally.files;
        const std::string fault = faultOfApplicationFile(*kind, readFile(entry.path()));
        EXPECT_EQ(fault, "") << name;
    }
}

std::optional<std::uint64_t> seedFromEnvironment() {
    const char* text = std::getenv("ZORKAT_SOAK_SEED");
    if (text == nullptr || *text == '\0') return std::nullopt;
    return std::stoull(text);
}

std::chrono::seconds soakTime() {
    const char* text = std::getenv("ZORKAT_SOAK_SECONDS");
    return std::chrono::seconds(text != nullptr && *text != '\0' ? std::stoi(text) : 12);
}

TEST_F(Soak, RandomTypingThroughTheWholeFlowEndsCleanly) {
    const auto start = std::chrono::steady_clock::now();
    if (const auto seed = seedFromEnvironment()) {
        runSession(*seed, start + 10min);
    } else {
        const std::uint64_t runSeed = std::random_device{}();
        Random seeds(runSeed);
        const auto deadline = start + soakTime();
        while (std::chrono::steady_clock::now() < deadline && !HasFailure()) runSession(seeds(), deadline);
    }
    std::ostringstream summary;
    summary << tally.sessions << " sessions, " << tally.bytes << " bytes typed, " << tally.files << " files written, "
            << tally.endedByThemselves << " ended by an Esc at the menu";
    RecordProperty("soak", summary.str());
    std::cout << "soak: " << summary.str() << '\n';
}

}  // namespace
}  // namespace zorkat::testing
