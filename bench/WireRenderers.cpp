/*
 * Turns recorded console frames into terminal bytes in several ways and counts each frame's share:
 * the program's own FrameRenderer, a row-by-row full repaint, ncursesw writing into a temporary
 * file, and two lower bounds that count only cells that changed. Cells are compared through Look,
 * which folds every blank glyph to a space so a blank's foreground never counts as a change.
 * breakdownOf splits an output string's bytes by what each control sequence does.
 * compileDirectColourTerminfo yields a terminal name for ncursesRenderer so both sides use the
 * same 24-bit colour syntax.
 */
#include "WireRenderers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>

// Must come before curses.h so the wide-character API (cchar_t, setcchar, mvadd_wch) is declared.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "Cp437.h"
#include "CursorMotion.h"
#include "FrameRenderer.h"
#include "GlyphEncoding.h"
#include "TextAttribute.h"
#include "Utf8.h"
#include "Utf8Locale.h"

namespace zorkat::bench {

namespace {

struct Look {
    std::uint8_t glyph;  // blanks all as 32
    int foreground;
    int background;
};

Look lookOf(const ScreenImage& cells, int column, int row) {
    // Each cell is two bytes of the image, glyph then attribute, so the attribute sits at the next
    // offset.
    const std::size_t at = cellOffset(column, row);
    const TextAttribute attribute = cells[at + 1];
    const std::uint8_t glyph = terminal::isBlankGlyph(cells[at]) ? std::uint8_t{32} : cells[at];
    return Look{glyph, foregroundOf(attribute), backgroundOf(attribute)};
}

bool looksSame(const Look& a, const Look& b) {
    if (a.background != b.background) return false;
    // Two blanks look the same whatever their foregrounds, since only the background shows;
    // otherwise glyph and foreground must both match.
    if (a.glyph == 32 && b.glyph == 32) return true;
    return a.glyph == b.glyph && a.foreground == b.foreground;
}

// The length comes from encoding the glyph with the same function the renderers use, not from a
// table.
std::size_t glyphBytes(std::uint8_t glyph) {
    std::string out;
    terminal::appendGlyph(out, glyph, terminal::Charset::utf8);
    return out.size();
}

}  // namespace

std::size_t total(const FrameBytes& bytes) {
    std::size_t sum = 0;
    for (std::size_t b : bytes) sum += b;
    return sum;
}

FrameBytes ownRenderer(const std::vector<Frame>& frames, terminal::ColourDepth depth) {
    // One renderer across all frames, so whatever state it keeps between calls carries from frame
    // to frame as on a live connection.
    terminal::FrameRenderer renderer(terminal::RenderStyle{terminal::Charset::utf8, depth}, terminal::TerminalSize{});
    FrameBytes bytes;
    for (const Frame& frame : frames) bytes.push_back(renderer.render(frame.cells, frame.cursor, true).size());
    return bytes;
}

std::vector<std::string> ownRendererOutput(const std::vector<Frame>& frames, terminal::ColourDepth depth) {
    terminal::FrameRenderer renderer(terminal::RenderStyle{terminal::Charset::utf8, depth}, terminal::TerminalSize{});
    std::vector<std::string> out;
    // Same rendering as ownRenderer, keeping each frame's bytes instead of only their count.
    for (const Frame& frame : frames) out.push_back(renderer.render(frame.cells, frame.cursor, true));
    return out;
}

ByteBreakdown breakdownOf(const std::string& bytes) {
    ByteBreakdown b;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // A CSI is ESC [ followed by parameter bytes, up to the first final byte in 0x40..0x7e.
        if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) < 0x40 || bytes[end] > 0x7e)) ++end;
            // The length spans ESC through the final byte: ESC [ 2 J is 4 bytes.
            const std::size_t length = end + 1 - i;
            const char final = end < bytes.size() ? bytes[end] : '\0';
            const bool privateMode = bytes[i + 2] == '?';
            // SGR (final m) counts as colours; ESC [ ? 25 h and l, showing and hiding the cursor,
            // as cursorShown; other private modes fall through to the later tests and end in
            // other.
            if (final == 'm') {
                b.colours += length;
            } else if (privateMode && (final == 'h' || final == 'l') && bytes.compare(i, 5, "\x1b[?25") == 0) {
                b.cursorShown += length;
            } else if (std::string_view("ABCDEFGHdf").find(final) != std::string_view::npos) {
                b.moves += length;
            } else if (final == 'J' || final == 'K' || final == 'X') {
                b.clears += length;
            } else {
                b.other += length;
            }
            i = end + 1;
        } else if (c == '\r' || c == '\b' || c == '\n') {
            // CR, BS and LF move the cursor, one byte each.
            ++b.moves;
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            ++b.other;
            ++i;
        } else {
            // Every other byte, each byte of a multi-byte UTF-8 glyph included, counts as a glyph
            // byte.
            ++b.glyphs;
            ++i;
        }
    }
    return b;
}

FrameBytes naiveRepaint(const std::vector<Frame>& frames, terminal::ColourDepth depth) {
    FrameBytes bytes;
    for (const Frame& frame : frames) {
        std::string out;
        // -1 matches no colour, so each frame's first cell always sends an SGR: the pen starts
        // afresh with every frame.
        int foreground = -1;
        int background = -1;
        for (int row = 1; row <= screenRows; ++row) {
            // An absolute move to column 1 of every row, with no previous position given, so no
            // row relies on the line before wrapping.
            out += terminal::cursorMotion(std::nullopt, terminal::Place{1, row});
            for (int column = 1; column <= screenColumns; ++column) {
                const Look look = lookOf(frame.cells, column, row);
                if (look.foreground != foreground || look.background != background) {
                    foreground = look.foreground;
                    background = look.background;
                    // One SGR sets both colours, as ESC [ foreground ; background m.
                    out += "\x1b[" + terminal::foregroundParameter(static_cast<std::uint8_t>(foreground), depth) + ';' +
                           terminal::backgroundParameter(static_cast<std::uint8_t>(background), depth) + 'm';
                }
                terminal::appendGlyph(out, look.glyph, terminal::Charset::utf8);
            }
        }
        // Finally the cursor goes to where the frame left it.
        out += terminal::cursorMotion(std::nullopt, terminal::Place{frame.cursor.column, frame.cursor.row});
        bytes.push_back(out.size());
    }
    return bytes;
}

FrameBytes changedGlyphFloor(const std::vector<Frame>& frames) {
    FrameBytes bytes;
    // The first frame is compared against a screen of spaces in attribute 0x07, the attribute
    // recordRun's console opens with.
    ScreenImage previous{};
    for (std::size_t at = 0; at < previous.size(); at += 2) {
        previous[at] = ' ';
        previous[at + 1] = 0x07;
    }
    for (const Frame& frame : frames) {
        std::size_t sum = 0;
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                const Look now = lookOf(frame.cells, column, row);
                // Only cells whose look changed cost anything, and only their glyph bytes.
                if (!looksSame(lookOf(previous, column, row), now)) sum += glyphBytes(now.glyph);
            }
        }
        bytes.push_back(sum);
        // Each frame is compared against the frame before it.
        previous = frame.cells;
    }
    return bytes;
}

FrameBytes changedGlyphAndColourFloor(const std::vector<Frame>& frames, terminal::ColourDepth depth) {
    FrameBytes bytes;
    ScreenImage previous{};
    for (std::size_t at = 0; at < previous.size(); at += 2) {
        previous[at] = ' ';
        previous[at + 1] = 0x07;
    }
    int foreground = -1;  // the pen carries over from frame to frame, as on a terminal
    int background = -1;
    for (const Frame& frame : frames) {
        std::size_t sum = 0;
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                const Look now = lookOf(frame.cells, column, row);
                if (looksSame(lookOf(previous, column, row), now)) continue;
                sum += glyphBytes(now.glyph);
                // A blank needs no foreground, since only its background shows.
                const bool needForeground = now.glyph != 32 && now.foreground != foreground;
                const bool needBackground = now.background != background;
                // ESC, [ and m: 3 bytes whenever the pen changes at all.
                if (needForeground || needBackground) sum += 3;  // CSI ... m
                if (needForeground) {
                    sum += terminal::foregroundParameter(static_cast<std::uint8_t>(now.foreground), depth).size();
                    foreground = now.foreground;
                }
                if (needBackground) {
                    sum += terminal::backgroundParameter(static_cast<std::uint8_t>(now.background), depth).size() +
                           (needForeground ? 1 : 0);
                    background = now.background;
                }
            }
        }
        bytes.push_back(sum);
        previous = frame.cells;
    }
    return bytes;
}

std::string compileDirectColourTerminfo(const std::string& directory) {
    const std::string name = "zorkat-bench-direct";
    const std::string source = directory + "/direct.ti";
    std::FILE* out = std::fopen(source.c_str(), "w");
    if (out == nullptr) throw std::runtime_error("cannot write " + source);
    // setaf and setab split the packed colour p1 into red (p1 / 65536), green (p1 / 256 & 255) and
    // blue (p1 & 255); colors#0x1000000 makes ncurses treat a colour as a 24-bit value, and the
    // rest comes from xterm-256color with colour and pair initialisation cancelled.
    std::fputs((name + "|xterm-256color with 24-bit colour as 38;2;r;g;b,\n"
                       "\tcolors#0x1000000, pairs#0x10000, RGB,\n"
                       "\tsetaf=\\E[38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm,\n"
                       "\tsetab=\\E[48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%dm,\n"
                       "\tinitc@, initp@, ccc@, oc@, use=xterm-256color,\n")
                   .c_str(),
               out);
    std::fclose(out);
    // -x keeps the extended RGB flag; -o puts the compiled entry under `directory`, which ncurses
    // must then search, as through TERMINFO, for newterm to find the name.
    const std::string command = "tic -x -o '" + directory + "' '" + source + "' 2>/dev/null";
    // A nonzero status covers both tic failing and tic not being found.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("tic could not compile " + source);
    return name;
}

FrameBytes ncursesRenderer(const std::vector<Frame>& frames, const std::string& terminalName) {
    // A UTF-8 locale makes ncursesw send multi-byte characters; LINES and COLUMNS fix an 80 x 25
    // screen, since the sink is a file with no window size.
    std::setlocale(LC_ALL, testing::utf8Locale().c_str());
    ::setenv("LINES", "25", 1);
    ::setenv("COLUMNS", "80", 1);
    // Output goes to a temporary file: its growth after each doupdate is that frame's byte count.
    std::FILE* sink = std::tmpfile();
    std::FILE* input = std::fopen("/dev/null", "r");
    if (sink == nullptr || input == nullptr) throw std::runtime_error("cannot open the ncurses sink");
    // newterm rather than initscr, so output goes to the sink and input comes from /dev/null.
    SCREEN* screen = newterm(terminalName.c_str(), sink, input);
    if (screen == nullptr) throw std::runtime_error("ncurses knows no terminal " + terminalName);
    set_term(screen);
    start_color();
    // Direct colour when the entry has the RGB flag or more than 256 colours: colours are then
    // 0xRRGGBB from the VGA palette, else an index, so PC colour 12 becomes sgrIndexOfPcColour[4]
    // + 8.
    const bool direct = tigetflag(const_cast<char*>("RGB")) > 0 || COLORS > 256;
    auto colourOf = [direct](int pc) {
        if (direct) {
            const terminal::Rgb rgb = terminal::vgaPalette[static_cast<std::size_t>(pc)];
            return (rgb.red << 16) | (rgb.green << 8) | rgb.blue;
        }
        return terminal::sgrIndexOfPcColour[static_cast<std::size_t>(pc & 7)] + ((pc & 8) != 0 ? 8 : 0);
    };
    // Memoises alloc_pair so each foreground and background combination asks ncurses for a pair
    // only once.
    std::map<std::pair<int, int>, int> pairs;
    auto pairOf = [&](int foreground, int background) {
        auto [it, added] = pairs.try_emplace({foreground, background}, 0);
        if (added) it->second = alloc_pair(colourOf(foreground), colourOf(background));
        return it->second;
    };
    // Flushed first, or bytes still in the stdio buffer would be missing from the size fstat
    // reports.
    auto sinkSize = [sink] {
        std::fflush(sink);
        struct stat status {};
        ::fstat(::fileno(sink), &status);
        return static_cast<std::size_t>(status.st_size);
    };

    // Measured after newterm and start_color, so entering curses is not counted.
    std::size_t before = sinkSize();
    FrameBytes bytes;
    for (const Frame& frame : frames) {
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                const Look look = lookOf(frame.cells, column, row);
                // The CP437 glyph becomes its Unicode character; blanks are already 32 from
                // lookOf.
                const wchar_t text[2] = {static_cast<wchar_t>(cp437::toUnicode[look.glyph]), L'\0'};
                int pair = pairOf(look.foreground, look.background);
                cchar_t cell{};
                // The pair number goes through setcchar's opts pointer, the extended-pair form,
                // while the short pair argument stays 0.
                setcchar(&cell, text, A_NORMAL, 0, &pair);
                // Frames count rows and columns from 1, curses from 0.
                mvadd_wch(row - 1, column - 1, &cell);
            }
        }
        move(frame.cursor.row - 1, frame.cursor.column - 1);
        // Every cell is written each frame; ncurses compares against its own idea of the screen
        // and sends only the differences.
        wnoutrefresh(stdscr);
        doupdate();
        const std::size_t now = sinkSize();
        // The frame's bytes are the sink's growth since the previous frame.
        bytes.push_back(now - before);
        before = now;
    }
    // endwin's output comes after the last measurement, so leaving curses is not counted.
    endwin();
    delscreen(screen);
    std::fclose(input);
    std::fclose(sink);
    return bytes;
}

}  // namespace zorkat::bench
