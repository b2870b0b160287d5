// Measures zorkat-app against its baselines in one run and prints the results as Markdown:
// bytes on the wire, seconds at modem speeds, key-to-screen latency, lone Esc, start-up, memory
// and size, and a pasted session. Every timed figure is the median of several repetitions, with
// the program and its baseline taking turns so that a busy machine slows both alike.
//
//   zorkat-bench [--repetitions N] [--keys N] [--markdown FILE] [--command TEXT]
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "FrameRenderer.h"
#include "PtySession.h"
#include "ScratchDirectory.h"
#include "ScreenImages.h"
#include "SessionScripts.h"
#include "WireRenderers.h"

namespace zorkat::bench {
namespace {

using namespace std::chrono_literals;
using terminal::ColourDepth;
using testing::PtyProgram;
using testing::PtySession;
using testing::ScratchDirectory;

// Every wait for a complete first frame looks for this sequence, and start-up also cuts its
// recording of the first frame just after it. A program that never shows the cursor makes
// awaitTitle throw, which ends the whole run.
constexpr std::string_view firstFrameEnd = "\x1b[?25h";  // the cursor is shown once a frame is complete

// The pty as a UTF-8 terminal on the same machine: it answers the program's cursor position request
// (its character set question, one glyph after the top left corner) at once.
class LocalTerminal final : public PtySession {
public:
    using PtySession::PtySession;

private:
    // Looks for a cursor position request in each chunk the program writes and queues the fixed
    // reply for row 1, column 2. A chunk holding several requests still adds only one reply,
    // because find stops at the first match.
    void received(std::string_view bytes) override {
        if (bytes.find("\x1b[6n") != std::string_view::npos) answer_ += "\x1b[1;2R";
    }
    // Hands over the queued replies and leaves the queue empty, so each reply goes to the program
    // only once.
    std::string answers() override { return std::exchange(answer_, {}); }

    // Replies not yet taken by answers(); it grows by one reply for each chunk that holds a
    // request.
    std::string answer_;
};

// `path` on an 80 x 25 pty, working in `directory`, started straight from the fork.
PtyProgram ptyProgram(const std::string& path, const std::filesystem::path& directory = ".") {
    // The other fields keep their defaults. Callers that need arguments set them on the returned
    // copy, as the start-up and memory measures do for the replay program.
    PtyProgram program;
    program.path = path;
    program.workingDirectory = directory.string();
    program.jobControl = false;
    return program;
}

// Keys typed before the program has set raw mode would meet the pty's cooked mode: wait for the title.
void awaitTitle(PtySession& program) {
    // Allows up to 5 s. The exception reaches main through run(), so a program that never draws
    // its title ends the benchmark with status 1 and no report.
    if (!program.readUntil(firstFrameEnd, 0, 5s)) throw std::runtime_error("no first frame");
}

void type(PtySession& program, std::string_view keys) {
    // A false return from the session's type ends the measure by exception rather than timing a
    // program that has stopped reading.
    if (!program.type(keys)) throw std::runtime_error("the program ended before it took all its keys");
}

// The defaults hold unless parse() overrides them, and parse() keeps repetitions and keys at 1 or
// more. An empty markdown path means the report only goes to standard output. The command text is
// only printed in the report.
struct Options {
    int repetitions = 5;
    int keys = 1000;
    std::string markdown;
    std::string command = "scripts/bench";
};

std::string fixed(double value, int decimals) {
    char text[64];
    // The precision comes from the argument, so fixed(1234.0, 0) gives "1234" and fixed(0.8, 2)
    // gives "0.80". snprintf cuts anything longer than 63 characters rather than writing past the
    // buffer.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The header that render() writes explains the two words: PASS means the target is met, and MISS
// means it is not.
std::string verdict(bool pass) { return pass ? "PASS" : "MISS"; }

// One line of the summary.
struct Outcome {
    // Every field is already formatted text. render() prints one table row per Outcome, in the
    // order of these fields.
    std::string measure;
    std::string program;
    std::string baseline;
    std::string ratio;
    std::string target;
    std::string result;
};

// Each measure appends to this in turn. summary becomes the table, details holds the sections in
// the order they were measured, misses are named on one line under the table, and missNotes fill
// the closing "Misses" section.
struct Report {
    std::vector<Outcome> summary;
    std::ostringstream details;
    std::vector<std::string> misses;
    std::vector<std::string> missNotes;  // for each miss: what stands in the way, what would fix it
};

void endAtMenu(PtySession& program) {
    // "x" leaves the title for the menu, and a lone Esc at the menu ends the program. The exit
    // status is not checked here.
    type(program, "x\x1b");
    program.waitForExit(5s);
}

// --- 1 and 2: bytes on the wire, seconds at modem speeds --------------------------------------

void measureBytes(Report& report, const std::string& directTerminal) {
    // One in-process recording of the wire session supplies the frames for every column. That
    // keeps the byte counts exact and the same from run to run.
    const RecordedRun run = recordRun(wireSession());
    // This holds one count per frame, indexed in step with run.frames. The split into large and
    // small frames below relies on that.
    const FrameBytes floor = changedGlyphFloor(run.frames);
    auto& out = report.details;
    out << "## 1. Bytes on the wire\n\n"
        << "One fixed session through the real program flow (" << wireSession().keys().size()
        << " keys: title, menu moves and tags, a full Ansi form with one correction and one notes correction, "
           "confirmation, a full Cour form, Esc) presents "
        << run.frames.size() << " frames. Each column puts the same frames on an 80 x 25 UTF-8 terminal.\n\n"
        << "| Colours | Own renderer | ncursesw | Naive repaint | Floor (changed glyphs) | Own / ncurses | Own / floor "
           "| Naive / own | Floor + colour changes | Own / (floor + colours) |\n"
           "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // Carries each depth's figures from the table loop to the breakdown loop, so a miss note can
    // quote the ratios. floorMissed decides whether any floor note is written at all.
    struct DepthFigures {
        double own = 0, least = 0, withColours = 0;
        bool floorMissed = false;
    };
    std::map<ColourDepth, DepthFigures> figures;
    for (ColourDepth depth : {ColourDepth::sgr16, ColourDepth::trueColour}) {
        const bool sixteen = depth == ColourDepth::sgr16;
        const std::string label = sixteen ? "16 colours" : "24-bit colour";
        const double own = static_cast<double>(total(ownRenderer(run.frames, depth)));
        // For 16 colours ncursesw uses the system's xterm-256color entry. For 24-bit colour it
        // uses the entry that run() compiled into the scratch directory, which is found through
        // TERMINFO_DIRS.
        const double curses =
            static_cast<double>(total(ncursesRenderer(run.frames, sixteen ? "xterm-256color" : directTerminal)));
        const double naive = static_cast<double>(total(naiveRepaint(run.frames, depth)));
        const double least = static_cast<double>(total(floor));
        const double withColours = static_cast<double>(total(changedGlyphAndColourFloor(run.frames, depth)));
        // Ratios are program over baseline. For example, 8000 own bytes against 10000 for ncursesw
        // prints 0.80, while "Naive / own" is turned the other way round.
        out << "| " << label << " | " << fixed(own, 0) << " | " << fixed(curses, 0) << " | " << fixed(naive, 0) << " | "
            << fixed(least, 0) << " | " << fixed(own / curses, 2) << " | " << fixed(own / least, 2) << " | "
            << fixed(naive / own, 1) << " | " << fixed(withColours, 0) << " | " << fixed(own / withColours, 2)
            << " |\n";
        // Both targets allow equality. With ncursesw at 10000 bytes, 8000 own bytes still passes.
        // With a floor of 6000 bytes, the limit is 7800 bytes.
        const bool cursesPass = own <= 0.8 * curses;
        const bool floorPass = own <= 1.3 * least;
        report.summary.push_back({"Bytes, " + label + ", vs ncursesw", fixed(own, 0) + " B", fixed(curses, 0) + " B",
                                  fixed(own / curses, 2), "<= 0.80", verdict(cursesPass)});
        report.summary.push_back({"Bytes, " + label + ", vs floor", fixed(own, 0) + " B", fixed(least, 0) + " B",
                                  fixed(own / least, 2), "<= 1.30", verdict(floorPass)});
        if (!cursesPass) report.misses.push_back("bytes on the wire vs ncursesw, " + label);
        if (!floorPass) report.misses.push_back("bytes on the wire vs the floor, " + label);
        // figures is indexed by depth, so the breakdown loop below finds an entry for both depths
        // it visits.
        figures[depth] = DepthFigures{own, least, withColours, !floorPass};
    }
    // Where the own renderer's bytes go: the few large frames (a new picture or review) and the many
    // small ones (an echoed key, a moved highlight).
    out << "\nWhere the program's bytes go (a large frame changes more than 200 cells' worth of glyph bytes):\n\n"
        << "| Colours | Frames | Count | Own bytes | Floor | Glyphs | Colours | Cursor moves | Cursor hide/show | "
           "Clears "
           "|\n|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (ColourDepth depth : {ColourDepth::sgr16, ColourDepth::trueColour}) {
        // Each frame is rendered again here as its own string, so that large and small frames can
        // be counted apart.
        const std::vector<std::string> frames = ownRendererOutput(run.frames, depth);
        for (const bool large : {true, false}) {
            std::string bytes;
            std::size_t count = 0, least = 0;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                // A frame is large when its floor is above 200 glyph bytes. One echoed letter has
                // a floor of a byte or so and lands among the small frames. The inner loop runs
                // once for large frames and once for small ones.
                if ((floor[i] > 200) != large) continue;
                bytes += frames[i];
                least += floor[i];
                ++count;
            }
            // The breakdown is taken over all frames of one class joined together, so each row
            // gives totals for the class, not an average per frame.
            const ByteBreakdown b = breakdownOf(bytes);
            const DepthFigures& f = figures[depth];
            // When the floor was missed, the note for the small frames is written once per depth.
            // It quotes the floor-plus-colours ratio and how many bytes go on hiding and showing
            // the cursor.
            if (f.floorMissed && !large) {
                report.missNotes.push_back(
                    std::string("Bytes vs the floor, ") +
                    (depth == ColourDepth::sgr16 ? "16 colours" : "24-bit colour") +
                    ": the floor counts glyphs only, yet the pictures need colour changes; the floor plus the colour "
                    "changes alone is " +
                    fixed(f.withColours / f.least, 2) +
                    " x the floor, above the 1.30 target "
                    "before a single cursor move. The program is at " +
                    fixed(f.own / f.withColours, 2) + " x that. In the small frames (echoed keys) " +
                    std::to_string(b.cursorShown) + " of " + std::to_string(bytes.size()) +
                    " bytes hide and show the cursor, in frames that change more than one row.");
            }
            // In 24-bit colour, the note on the large frames only quotes the share of bytes that
            // go to colour changes.
            if (f.floorMissed && large && depth == ColourDepth::trueColour) {
                report.missNotes.push_back("Bytes vs the floor, 24-bit colour: colour changes are " +
                                           std::to_string(b.colours) + " of the " + std::to_string(bytes.size()) +
                                           " bytes of the large frames (a new picture or review).");
            }
            if (f.floorMissed && large && depth == ColourDepth::sgr16) {
                // Counts the glyph bytes of the first rendered frame beyond its floor. The
                // 16-colour note then splits the extra glyph bytes of the large frames into this
                // part and the cells reprinted in place of cursor moves.
                const std::size_t firstFrameExtra = breakdownOf(frames.front()).glyphs - floor.front();
                report.missNotes.push_back("Bytes vs the floor, 16 colours: the large frames print " +
                                           std::to_string(b.glyphs - least) +
                                           " glyph bytes beyond the changed cells; " + std::to_string(firstFrameExtra) +
                                           " of them are blank black cells of the "
                                           "first frame, painted after its clear since the terminal's default "
                                           "background need not be black; the rest are cells reprinted in place of "
                                           "short cursor moves.");
            }
            // One row per depth and class. The classes come in the order large, then small, as the
            // inner loop visits them.
            out << "| " << (depth == ColourDepth::sgr16 ? "16" : "24-bit") << " | " << (large ? "large" : "small")
                << " | " << count << " | " << bytes.size() << " | " << least << " | " << b.glyphs << " | " << b.colours
                << " | " << b.moves << " | " << b.cursorShown << " | " << b.clears << " |\n";
        }
    }
    // This paragraph is part of section 1 in the details text. It is written after both tables and
    // before section 2 begins.
    out << "\nncursesw draws through terminfo `xterm-256color` for 16 colours and, for 24-bit colour, through an "
           "entry compiled by the benchmark that sets colours with the same `38;2;r;g;b` syntax as the program. "
           "Its bytes for entering and leaving curses are not counted, nor are the program's own for taking and "
           "giving back the terminal. Blinking glyphs are counted in their shown phase.\n\n";

    // 2. Seconds at modem speeds, 8N1: ten bits on the line per byte.
    const double speeds[] = {9600, 38400, 115200};
    // Turns a byte count into one table cell per speed: bytes times ten bits, divided by bits per
    // second. For example, 9600 bytes at 9600 bit/s gives 10.00 s. Each cell ends in " |" so the
    // text can follow the Bytes column directly.
    auto seconds = [&](double bytes) {
        std::string cells;
        for (double speed : speeds) {
            cells += ' ';
            cells += fixed(bytes * 10.0 / speed, 2);
            cells += " |";
        }
        return cells;
    };
    out << "## 2. Seconds at modem speeds\n\n"
        << "Bytes of the program's own renderer, 10 bits per byte on the line (8N1). A picture is drawn whole on "
           "a screen of unknown contents, as after connecting.\n\n"
        << "| What | Colours | Bytes | 9600 bit/s | 38400 bit/s | 115200 bit/s |\n|---|---|---:|---:|---:|---:|\n";
    // Each picture is timed alone, in the order it appears here. The session row that follows uses
    // the whole recorded run.
    const std::pair<const char*, ScreenImageId> pictures[] = {{"Intro picture", ScreenImageId::Intro},
                                                              {"MainMenu picture", ScreenImageId::MainMenu},
                                                              {"ArtistForm picture", ScreenImageId::ArtistForm},
                                                              {"MusikForm picture", ScreenImageId::MusikForm},
                                                              {"CourierForm picture", ScreenImageId::CourierForm},
                                                              {"DistForm picture", ScreenImageId::DistForm}};
    for (ColourDepth depth : {ColourDepth::sgr16, ColourDepth::trueColour}) {
        const std::string label = depth == ColourDepth::sgr16 ? "16" : "24-bit";
        for (const auto& [name, id] : pictures) {
            // Each picture is rendered as the only frame of a one-frame run, with the cursor at
            // 1,1. Nothing drawn before it can be reused, which matches the table's "drawn whole"
            // wording.
            const double bytes =
                static_cast<double>(total(ownRenderer({Frame{screenImageFor(id), Cursor{1, 1}}}, depth)));
            out << "| " << name << " | " << label << " | " << fixed(bytes, 0) << " |" << seconds(bytes) << "\n";
        }
        // The whole session repeats the total from section 1, this time turned into seconds at
        // each speed.
        const double session = static_cast<double>(total(ownRenderer(run.frames, depth)));
        out << "| Whole session | " << label << " | " << fixed(session, 0) << " |" << seconds(session) << "\n";
    }
    out << "\n";
}

// What the program sends while it only waits at the title, where the prompt blinks.
void measureIdleAtTitle(Report& report, const std::string& app) {
    ScratchDirectory scratch("bench-idle");
    LocalTerminal program(ptyProgram(app, scratch.path));
    awaitTitle(program);
    // Clears the output after the title, so that only bytes sent while idle are counted, not the
    // first frame.
    program.clearOutput();
    const auto start = Clock::now();
    while (Clock::now() - start < 2s) program.readFor(100ms);
    // Divides by the nominal 2 s. For example, 96 bytes per second is 960 bits per second, which
    // is printed as 10 % of 9600.
    const double perSecond = static_cast<double>(program.output().size()) / 2.0;
    // The idle run is ended the same way as the others, so its scratch directory and pty are
    // released before the latency runs.
    endAtMenu(program);
    report.details << "Waiting at the title, the blinking prompt costs " << fixed(perSecond, 0)
                   << " bytes per second (measured over 2 s in a pty): " << fixed(perSecond * 10.0 / 9600.0 * 100.0, 0)
                   << " % of a 9600 bit/s line.\n\n";
}

// --- 3: key-to-screen latency --------------------------------------------------------------------

struct LatencyRun {
    // Holds only keys that got an echo. A key counted in silentKeys adds no time, so percentiles
    // are taken over fewer samples.
    std::vector<double> microseconds;  // per key, to the last byte of its echo
    int silentKeys = 0;
};

// Types `keys` keys, one at a time: 40 letters, then 40 Backspaces, and again. Each key waits for
// the previous key's echo to be complete (no byte for 2 ms).
LatencyRun typeAndTime(PtySession& program, int keys) {
    LatencyRun run;
    for (int i = 0; i < keys; ++i) {
        // Keys 0 to 39 of each block of 80 are letters and keys 40 to 79 are Backspaces, so each
        // block erases what it typed. The letter cycles through the alphabet: key 27 is 'b'.
        const bool letter = i % 80 < 40;
        const char key = letter ? static_cast<char>('a' + i % 26) : '\x7f';
        // Clearing before each key makes the echo check below see only this key's output.
        program.clearOutput();
        const auto sent = Clock::now();
        type(program, std::string_view(&key, 1));
        Clock::time_point last{};
        // Waits up to 1 s for the first byte. After that, each read that returns within 2 ms
        // pushes the end time later, so the time marks the last byte of the echo.
        if (program.readFor(1000ms) > 0) {
            last = Clock::now();
            while (program.readFor(2ms) > 0) last = Clock::now();
        }
        // A letter counts as echoed only if that letter appears in the output. A Backspace counts
        // on any output at all, since its echo has no fixed byte to look for.
        const bool echoed = !program.output().empty() && (!letter || program.output().find(key) != std::string::npos);
        if (!echoed) {
            ++run.silentKeys;
            continue;
        }
        run.microseconds.push_back(microsecondsBetween(sent, last));
    }
    return run;
}

// The renderer's own work for one small frame (an echoed key), without any I/O: the median over
// the small frames of the wire session, each rendered after its predecessor. `skipUnchangedRows`
// off compares every cell, to weigh what leaving out the unchanged rows saves.
double renderMicrosecondsPerSmallFrame(bool skipUnchangedRows) {
    const RecordedRun run = recordRun(wireSession());
    // Frames with a floor of at most 2 glyph bytes and non-empty output count as small frames,
    // like an echoed key.
    const FrameBytes floor = changedGlyphFloor(run.frames);
    std::vector<double> perFrame;
    terminal::RenderStyle style;
    style.skipUnchangedRows = skipUnchangedRows;
    // Five passes, each with a fresh renderer, so every pass renders the session from its first
    // frame. Taking the median over all passes dampens single slow frames.
    for (int pass = 0; pass < 5; ++pass) {
        terminal::FrameRenderer renderer(style, terminal::TerminalSize{});
        for (std::size_t i = 0; i < run.frames.size(); ++i) {
            const auto start = Clock::now();
            const std::string bytes = renderer.render(run.frames[i].cells, run.frames[i].cursor, true);
            const auto end = Clock::now();
            if (floor[i] <= 2 && !bytes.empty()) perFrame.push_back(microsecondsBetween(start, end));
        }
    }
    return median(perFrame);
}

void measureLatency(Report& report, const Options& options, const std::string& app, const std::string& echo) {
    // Holds one percentile per run. The final figures are medians of these, not percentiles over
    // all keys pooled together.
    std::vector<double> appP50, appP99, echoP50, echoP99;
    int silent = 0;
    for (int rep = 0; rep < options.repetitions; ++rep) {
        for (int turn = 0; turn < 2; ++turn) {
            // With the program first on even repetitions and the echo program first on odd ones,
            // neither side always runs first after the other's teardown.
            const bool appTurn = (turn + rep) % 2 == 0;  // the program and the echo program take turns
            ScratchDirectory scratch("bench-latency");
            if (appTurn) {
                LocalTerminal program(ptyProgram(app, scratch.path));
                awaitTitle(program);
                // Each step waits for the output to go quiet, so that the timed keys do not meet
                // frames still being drawn from earlier keys.
                type(program, "x");  // past the title
                program.readUntilQuiet(30ms, 2s);
                type(program, " \r");  // tag Ansi, open its form at question 1
                program.readUntilQuiet(30ms, 2s);
                const LatencyRun run = typeAndTime(program, options.keys);
                appP50.push_back(percentile(run.microseconds, 0.50));
                appP99.push_back(percentile(run.microseconds, 0.99));
                silent += run.silentKeys;
            } else {
                LocalTerminal program(ptyProgram(echo, scratch.path));
                // The echo program draws nothing at start, so there is no title to wait for. A
                // short quiet spell stands in for the wait before typing.
                program.readUntilQuiet(30ms, 1s);
                const LatencyRun run = typeAndTime(program, options.keys);
                echoP50.push_back(percentile(run.microseconds, 0.50));
                echoP99.push_back(percentile(run.microseconds, 0.99));
                silent += run.silentKeys;
            }
        }
    }
    // The ratios that follow use these medians. If a list is empty, what they show depends on
    // median's handling of an empty list.
    const double a50 = median(appP50), a99 = median(appP99), e50 = median(echoP50), e99 = median(echoP99);
    auto& out = report.details;
    out << "## 3. Key-to-screen latency\n\n"
        << options.keys << " keys per run typed into the Ansi form's first question in a pty (40 letters, then 40 "
        << "Backspaces, and again), each timed from writing the key to the last byte of its echo; "
        << options.repetitions << " runs of each program, taking turns; medians of the runs' percentiles.\n\n"
        << "| Program | p50 (us) | p99 (us) |\n|---|---:|---:|\n"
        << "| zorkat-app | " << fixed(a50, 0) << " | " << fixed(a99, 0) << " |\n"
        << "| raw-mode echo program | " << fixed(e50, 0) << " | " << fixed(e99, 0) << " |\n"
        << "| ratio | " << fixed(a50 / e50, 2) << " | " << fixed(a99 / e99, 2) << " |\n\n";
    // Silent keys fail the target in the summary, even when the p50 ratio is within it.
    if (silent > 0) out << "**" << silent << " keys got no echo within 1 s.**\n\n";
    // Both render timings replay the wire session in-process. They show how much of the p50 is the
    // renderer and how much is the path around it.
    const double skipping = renderMicrosecondsPerSmallFrame(true);
    const double everyCell = renderMicrosecondsPerSmallFrame(false);
    out << "The renderer's own work for such a frame, without I/O: " << fixed(skipping, 1) << " us (median), against "
        << fixed(everyCell, 1) << " us when every cell is compared instead of "
        << "leaving out the rows that are as last rendered (ratio " << fixed(everyCell / skipping, 1)
        << "). The program writes each frame with one write(); an echoed letter is the letter's own bytes, as from "
           "the echo program.\n\n";
    // Passes when the program's p50 is at most 1.5 times the echo program's and no key went
    // silent. For example, 150 us against 100 us still passes.
    const bool pass = a50 <= 1.5 * e50 && silent == 0;
    report.summary.push_back({"Key-to-screen p50", fixed(a50, 0) + " us", fixed(e50, 0) + " us (echo)",
                              fixed(a50 / e50, 2), "<= 1.5", verdict(pass)});
    if (!pass) {
        report.misses.push_back("key-to-screen latency");
        report.missNotes.push_back("Key-to-screen latency: p50 " + fixed(a50 / e50, 2) +
                                   " x the echo program. Rendering takes a few microseconds; the rest is the "
                                   "program's own path per key (a poll on two descriptors before each read, the "
                                   "frame copy and scan). Runs on this shared machine vary by tens of microseconds.");
    }
}

// --- 4: lone Esc --------------------------------------------------------------------------------

void measureLoneEsc(Report& report, const Options& options, const std::string& app, const std::string& cursesPeer) {
    std::vector<double> appMs, cursesMs;
    int badExits = 0;
    for (int rep = 0; rep < options.repetitions; ++rep) {
        ScratchDirectory scratch("bench-esc");
        LocalTerminal program(ptyProgram(app, scratch.path));
        awaitTitle(program);
        type(program, "x");
        // A 50 ms quiet spell after "x" keeps the Esc from reaching the program in the same read
        // as earlier bytes. That way it is timed as a lone key.
        program.readUntilQuiet(50ms, 2s);
        const auto sent = Clock::now();
        type(program, "\x1b");
        // A run that does not end with status 0 is counted, not timed, and it fails the target.
        if (program.waitForExit(5s) != 0) {
            ++badExits;
            continue;
        }
        // Times the run from writing the Esc to the moment the session saw the program end,
        // converted from microseconds to milliseconds.
        appMs.push_back(microsecondsBetween(sent, program.endSeen()) / 1000.0);
    }
    // The curses peer runs at most three times, in the current directory, because it writes no
    // files. Its figure is only shown for comparison and does not decide the verdict.
    for (int rep = 0; rep < std::min(3, options.repetitions); ++rep) {
        LocalTerminal program(ptyProgram(cursesPeer));
        program.readUntil("Esc ends", 0, 5s);
        program.readUntilQuiet(50ms, 2s);
        const auto sent = Clock::now();
        type(program, "\x1b");
        if (program.waitForExit(5s)) cursesMs.push_back(microsecondsBetween(sent, program.endSeen()) / 1000.0);
    }
    const double appTime = median(appMs), curses = median(cursesMs);
    auto& out = report.details;
    out << "## 4. Lone Esc\n\n"
        << "From writing a lone Esc byte at the menu to the end of the process, " << options.repetitions
        << " runs; a curses program with keypad on (default ESCDELAY) for comparison.\n\n"
        << "| Program | Median (ms) |\n|---|---:|\n"
        << "| zorkat-app | " << fixed(appTime, 1) << " |\n"
        << "| ncursesw, keypad on | " << fixed(curses, 1) << " |\n\n";
    if (badExits > 0) out << "**" << badExits << " runs did not end with status 0 within 5 s.**\n\n";
    // Unlike the other timed measures, this target is an absolute 60 ms rather than a ratio to the
    // baseline. The ratio column is printed only for information.
    const bool pass = badExits == 0 && appTime <= 60.0;
    report.summary.push_back({"Lone Esc to exit", fixed(appTime, 1) + " ms", fixed(curses, 1) + " ms (ncursesw)",
                              fixed(appTime / curses, 3), "<= 60 ms", verdict(pass)});
    if (!pass) report.misses.push_back("lone Esc");
}

// --- 5: start-up --------------------------------------------------------------------------------

void measureStartup(Report& report, const Options& options, const std::string& app, const std::string& replay,
                    const std::string& scratchDir) {
    std::string firstFrame;
    {
        ScratchDirectory scratch("bench-startup");
        LocalTerminal program(ptyProgram(app, scratch.path));
        awaitTitle(program);
        // awaitTitle has already found the sequence, so the recording runs from the first byte up
        // to and including the cursor-show sequence.
        firstFrame = program.output().substr(0, program.output().find(firstFrameEnd) + firstFrameEnd.size());
        endAtMenu(program);
    }
    const std::string recording = scratchDir + "/first-frame.bin";
    writeFile(recording, firstFrame);

    std::vector<double> appMs, replayMs;
    // Each of the repetitions times two rounds runs both programs once. On even rounds the program
    // goes first, and on odd ones the replay does.
    for (int rep = 0; rep < options.repetitions * 2; ++rep) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool appTurn = (turn == 0) == (rep % 2 == 0);
            ScratchDirectory scratch("bench-startup");
            PtyProgram toRun = ptyProgram(appTurn ? app : replay, scratch.path);
            if (!appTurn) toRun.arguments = {recording};
            LocalTerminal program(toRun);
            // Start-up is timed from the session's start time to the time readUntil reports for
            // the sequence, not to when this call returned.
            const auto shown = program.readUntil(firstFrameEnd, 0, 5s);
            if (!shown) throw std::runtime_error("no first frame");
            (appTurn ? appMs : replayMs).push_back(microsecondsBetween(program.started(), *shown) / 1000.0);
            if (appTurn) {
                endAtMenu(program);
            } else {
                // The replay program ends after one key once its bytes are written. Any key will
                // do.
                type(program, "q");
                program.waitForExit(5s);
            }
        }
    }
    const double a = median(appMs), r = median(replayMs);
    auto& out = report.details;
    out << "## 5. Start-up\n\n"
        << "From fork and exec in a fresh pty to the last byte of the first complete frame (the Intro picture "
           "and its prompt, "
        << firstFrame.size() << " bytes), against a program that writes the same recorded bytes; "
        << options.repetitions * 2 << " runs each, taking turns.\n\n"
        << "| Program | Median (ms) |\n|---|---:|\n| zorkat-app | " << fixed(a, 2) << " |\n| replay of its bytes | "
        << fixed(r, 2) << " |\n| ratio | " << fixed(a / r, 2) << " |\n\n";
    const bool pass = a <= 2.0 * r;
    report.summary.push_back({"Start-up to first frame", fixed(a, 2) + " ms", fixed(r, 2) + " ms (replay)",
                              fixed(a / r, 2), "<= 2.0", verdict(pass)});
    if (!pass) report.misses.push_back("start-up");
}

// --- 6: memory and size -------------------------------------------------------------------------

std::uintmax_t strippedSize(const std::string& executable, const std::string& scratchDir) {
    // The stripped copy goes into the scratch directory, so the executable that is measured is
    // left as it is.
    const std::string copy = scratchDir + "/stripped-" + std::filesystem::path(executable).filename().string();
    // An empty ZORKAT_STRIP_PATH falls back to "strip" found through PATH. The paths are
    // single-quoted for the shell that std::system starts.
    const std::string command = std::string(ZORKAT_STRIP_PATH[0] != '\0' ? ZORKAT_STRIP_PATH : "strip") + " -o '" +
                                copy + "' '" + executable + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("strip failed on " + executable);
    return std::filesystem::file_size(copy);
}

void measureMemory(Report& report, const Options& options, const std::string& app, const std::string& replay,
                   const std::string& scratchDir) {
    const KeyScript script = wireSession();
    // Replays the same keys in-process, which gives the files every pty run must write to count.
    const RecordedRun reference = recordRun(script);
    std::vector<double> appKb, replayKb;
    std::string sessionOutput;
    int wrongRuns = 0;
    for (int rep = 0; rep < options.repetitions; ++rep) {
        ScratchDirectory scratch("bench-memory");
        LocalTerminal program(ptyProgram(app, scratch.path));
        awaitTitle(program);
        // All keys but the final Esc; the peak is read once the last frame is out, before the exit.
        const std::string& keys = script.terminalBytes();
        // Sends every byte except the last, the final Esc. That keeps the process alive after its
        // last frame, so its peak can still be read.
        type(program, std::string_view(keys).substr(0, keys.size() - 1));
        // Waits for 200 ms of quiet, up to 20 s, so that the peak covers the drawing of the last
        // frame.
        program.readUntilQuiet(200ms, 20s);
        const double peak = peakResidentKib(program.programPid());
        type(program, "\x1b");
        // A run counts only if it ends with status 0 and leaves exactly the reference files in its
        // scratch directory. Other runs add no memory figure.
        if (program.waitForExit(20s) != 0 || filesIn(scratch.path.string()) != reference.files) {
            ++wrongRuns;
            continue;
        }
        appKb.push_back(peak);
        // The first good run's output becomes the recording that the replay program writes back.
        // Its size is also quoted in the report.
        if (sessionOutput.empty()) sessionOutput = program.output();
    }
    // Without one good run there is nothing to replay, so the whole benchmark stops here.
    if (sessionOutput.empty()) throw std::runtime_error("no run of the session ended well");
    const std::string recording = scratchDir + "/session.bin";
    writeFile(recording, sessionOutput);
    for (int rep = 0; rep < options.repetitions; ++rep) {
        PtyProgram toRun = ptyProgram(replay);
        toRun.arguments = {recording};
        LocalTerminal program(toRun);
        const auto deadline = Clock::now() + 10s;
        while (program.output().size() < sessionOutput.size() && Clock::now() < deadline) program.readFor(100ms);
        replayKb.push_back(peakResidentKib(program.programPid()));
        type(program, "q");
        program.waitForExit(5s);
    }
    const double a = median(appKb), r = median(replayKb);
    // Both sizes come from stripped copies, so debug and symbol sections do not count toward the
    // ratio.
    const auto appSize = static_cast<double>(strippedSize(app, scratchDir));
    const auto replaySize = static_cast<double>(strippedSize(replay, scratchDir));
    auto& out = report.details;
    out << "## 6. Memory and size\n\n"
        << "Peak resident memory (VmHWM, read just before the final key) of the whole session of section 1 typed "
           "into the program in a pty (its "
        << sessionOutput.size() << " bytes of output recorded), against a minimal C++ program that writes those "
        << "bytes; " << options.repetitions << " runs each. Both link the C++ library dynamically.\n\n"
        << "| Program | Peak RSS (KiB) | Stripped size (bytes) |\n|---|---:|---:|\n"
        << "| zorkat-app | " << fixed(a, 0) << " | " << fixed(appSize, 0) << " |\n"
        << "| minimal writer | " << fixed(r, 0) << " | " << fixed(replaySize, 0) << " |\n"
        << "| ratio | " << fixed(a / r, 2) << " | " << fixed(appSize / replaySize, 2) << " |\n\n";
    if (wrongRuns > 0) out << "**" << wrongRuns << " runs ended badly or wrote other files than the reference.**\n\n";
    // Passes when every run was right and the program's median peak is at most 1.2 times the
    // minimal writer's. For example, 1200 KiB against 1000 KiB still passes.
    const bool pass = wrongRuns == 0 && a <= 1.2 * r;
    report.summary.push_back({"Peak memory, whole session", fixed(a, 0) + " KiB", fixed(r, 0) + " KiB", fixed(a / r, 2),
                              "<= 1.2", verdict(pass)});
    // The size row is information only: it has no target and no verdict, and a large executable
    // never adds a miss.
    report.summary.push_back({"Stripped executable size", fixed(appSize / 1024.0, 1) + " KiB",
                              fixed(replaySize / 1024.0, 1) + " KiB", fixed(appSize / replaySize, 2), "(none)", "-"});
    if (!pass) report.misses.push_back("peak memory");
}

// --- 7: paste -----------------------------------------------------------------------------------

void measurePaste(Report& report, const Options& options, const std::string& app) {
    const KeyScript script = pasteSession();
    const RecordedRun reference = recordRun(script);
    std::vector<double> totalMs;
    int wrongRuns = 0;
    // Runs at least once and at most three times, however many repetitions were asked for.
    const int runs = std::max(1, std::min(3, options.repetitions));
    for (int rep = 0; rep < runs; ++rep) {
        ScratchDirectory scratch("bench-paste");
        LocalTerminal program(ptyProgram(app, scratch.path));
        awaitTitle(program);
        const auto sent = Clock::now();
        // Writes all of the session's bytes at once, the way a paste arrives, instead of key by
        // key.
        type(program, script.terminalBytes());
        // Allows up to 60 s. The run must end with status 0 and leave exactly the files of the
        // in-process reference run.
        const bool right = program.waitForExit(60s) == 0 && filesIn(scratch.path.string()) == reference.files;
        if (!right) {
            ++wrongRuns;
            continue;
        }
        totalMs.push_back(microsecondsBetween(sent, program.endSeen()) / 1000.0);
    }
    const double ms = median(totalMs);
    // Per-key time is the median total spread over the keys. For example, 500 ms for 1000 keys
    // prints 500.0 us per key.
    const double keys = static_cast<double>(script.keys().size());
    auto& out = report.details;
    out << "## 7. Paste\n\n"
        << "A whole session of " << script.keys().size() << " keys (" << script.terminalBytes().size()
        << " bytes: all six kinds, long answers, a correction in each) written into the pty at once once the "
           "title shows; timed to the end of the process, which includes the 50 ms that settle the final lone "
           "Esc. The six files must equal, byte for byte, those of the same keys run through the program flow "
           "in-process. "
        << runs << " runs.\n\n"
        << "| Keys | Runs with all keys taken and files correct | Median total (ms) | Per key (us) "
           "|\n|---:|---:|---:|---:|\n"
        << "| " << script.keys().size() << " | " << runs - wrongRuns << " of " << runs << " | " << fixed(ms, 1) << " | "
        << fixed(ms * 1000.0 / keys, 1) << " |\n\n";
    // The verdict depends only on correctness. The time per key is reported but has no limit.
    const bool pass = wrongRuns == 0;
    report.summary.push_back({"Paste of " + std::to_string(script.keys().size()) + " keys",
                              fixed(ms * 1000.0 / keys, 1) + " us/key", "-", "-", "all keys, files correct",
                              verdict(pass)});
    if (!pass) report.misses.push_back("paste");
}

// --- the report ---------------------------------------------------------------------------------

std::string machineDescription() {
    // The uname result is not checked. The fields start zeroed, so a failed call leaves them empty
    // rather than undefined.
    utsname name{};
    ::uname(&name);
    std::string cpu = "unknown processor";
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        // Takes the first "model name" line and skips its ": " separator. If no line is found,
        // "unknown processor" is kept.
        if (line.rfind("model name", 0) == 0) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    }
    return cpu + ", " + std::to_string(std::thread::hardware_concurrency()) + " cores, " + name.sysname + " " +
           name.release + " " + name.machine;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    char text[64];
    // Uses gmtime, so the "UTC" in the format matches the time that is printed.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    return text;
}

// Builds the document in this order: the header and how to read it, the summary table, the line of
// misses, the details of every section, then the notes on misses.
std::string render(const Report& report, const Options& options) {
    std::ostringstream out;
    out << "# Performance\n\n"
        << "Run `" << options.command << "` from the top of the tree. It builds the program and the benchmarks "
        << "(preset `bench`: Release, in build/bench), runs them (a few minutes at most) and rewrites this file.\n\n"
        << "How to read it: every timed figure is a median over several runs in which the program and its "
           "baseline take turns, so the ratio holds on a busy machine even where the absolute times do not. "
           "A ratio is program / baseline, so smaller is better; PASS means the target is met, MISS that it is "
           "not. Byte counts are exact and do not vary between runs.\n\n"
        << "- Machine: " << machineDescription() << "\n"
        << "- Date: " << today() << "\n"
        << "- Command: `" << options.command << "` (" << options.repetitions << " repetitions, " << options.keys
        << " keys per latency run)\n\n"
        << "## Summary\n\n| Measure | zorkat-app | Baseline | Ratio | Target | Result "
           "|\n|---|---:|---:|---:|---|---|\n";
    for (const Outcome& o : report.summary) {
        out << "| " << o.measure << " | " << o.program << " | " << o.baseline << " | " << o.ratio << " | " << o.target
            << " | " << o.result << " |\n";
    }
    out << "\n";
    // A run with no misses says so in one line, and the "Misses" section is left out below.
    if (report.misses.empty()) {
        out << "Every target is met.\n\n";
    } else {
        out << "Missed:";
        for (const auto& miss : report.misses) out << " " << miss << ";";
        out << " see \"Misses\" below.\n\n";
    }
    out << report.details.str();
    if (!report.missNotes.empty()) {
        out << "## Misses\n\n";
        for (const auto& note : report.missNotes) out << "- " << note << "\n";
        out << "\n";
    }
    return out.str();
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Takes the argument after the flag and moves the index past it, so the loop goes on with
        // the next flag. A flag at the very end with no value throws.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--repetitions") {
            // stoi throws on text that is not a number. Values below 1 become 1, so "--repetitions
            // 0" runs each measure once.
            options.repetitions = std::max(1, std::stoi(value()));
        } else if (argument == "--keys") {
            options.keys = std::max(1, std::stoi(value()));
        } else if (argument == "--markdown") {
            options.markdown = value();
        } else if (argument == "--command") {
            options.command = value();
        } else {
            throw std::runtime_error("unknown argument " + argument);
        }
    }
    return options;
}

// The sections of the document at `path` that other benchmarks write: the browser's
// (scripts/bench-web) and the many callers' (scripts/bench-callers). A run of these benchmarks keeps
// them rather than dropping their figures.
std::string otherSectionsOf(const std::string& path) {
    // A missing file reads as empty text, so both sections are dropped and nothing else is kept.
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string kept;
    for (const std::string name : {"browser", "callers"}) {
        const std::string endMarker = "<!-- end of " + name + " section -->\n";
        // A section runs from its opening marker to the end of its closing marker line. It is kept
        // only if both markers exist and the closing one comes after the opening one.
        const auto start = text.find("<!-- " + name + " section:");
        const auto end = text.find(endMarker);
        if (start == std::string::npos || end == std::string::npos || end < start) continue;
        kept += "\n" + text.substr(start, end + endMarker.size() - start);
    }
    return kept;
}

int run(int argc, char** argv) {
    const Options options = parse(argc, argv);
    ScratchDirectory scratch("bench-run");
    // The compiled entry and the system's entries, for every ncurses screen of this process.
    const std::string directTerminal = compileDirectColourTerminfo(scratch.path.string());
    // The scratch directory comes first, so the compiled entry is found ahead of the system's.
    // This is set before measureBytes starts any ncurses screen.
    const std::string dirs = scratch.path.string() + ":/etc/terminfo:/lib/terminfo:/usr/share/terminfo";
    ::setenv("TERMINFO_DIRS", dirs.c_str(), 1);

    Report report;
    // Progress goes to standard error, so standard output carries only the Markdown.
    auto step = [](const char* what) { std::cerr << "zorkat-bench: " << what << "...\n"; };
    step("bytes on the wire");
    measureBytes(report, directTerminal);
    // The idle figure is added to section 2 without a progress line of its own. It has to follow
    // measureBytes so that it lands after the modem table.
    measureIdleAtTitle(report, ZORKAT_APP_PATH);
    step("key-to-screen latency");
    measureLatency(report, options, ZORKAT_APP_PATH, ZORKAT_ECHO_PATH);
    step("lone Esc");
    measureLoneEsc(report, options, ZORKAT_APP_PATH, ZORKAT_NCURSES_ESC_PATH);
    step("start-up");
    measureStartup(report, options, ZORKAT_APP_PATH, ZORKAT_REPLAY_PATH, scratch.path.string());
    step("memory and size");
    measureMemory(report, options, ZORKAT_APP_PATH, ZORKAT_REPLAY_PATH, scratch.path.string());
    step("paste");
    measurePaste(report, options, ZORKAT_APP_PATH);

    const std::string text = render(report, options);
    std::cout << text << std::flush;
    // The old file's other sections are read while this expression is built, before writeFile
    // replaces the file, so they survive the rewrite.
    if (!options.markdown.empty()) writeFile(options.markdown, text + otherSectionsOf(options.markdown));
    return 0;
}

}  // namespace
}  // namespace zorkat::bench

int main(int argc, char** argv) {
    // Anything a measure throws, including stoi's errors from parse(), ends here with a one-line
    // message and status 1. In that case no report is printed or written.
    try {
        return zorkat::bench::run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "zorkat-bench: " << e.what() << '\n';
        return 1;
    }
}
