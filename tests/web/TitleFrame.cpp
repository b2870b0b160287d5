// Prints, as JSON, the frame the console model shows while the program waits for its first key:
// the title. The browser tests compare the page's screen with it cell by cell.
//   {"cells": [[glyph, foreground RGB, background RGB, blinks], ...]}  80 x 25, row by row
// A glyph is a UTF-8 string, empty where the cell shows only its background.
// With --bytes it prints instead what the terminal edge sends for the title in a UTF-8, 24-bit
// colour 80 x 25 terminal, and for each blink phase after it (the benchmark's xterm.js page):
//   {"title": [byte, ...], "hidden": [byte, ...], "shown": [byte, ...]}
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "ColourSequences.h"
#include "Console.h"
#include "Cp437.h"
#include "FrameRenderer.h"
#include "GlyphEncoding.h"
#include "ProgramFlow.h"
#include "ScreenModes.h"
#include "Utf8.h"

namespace {

struct FirstWait {};

// Keeps the frame presented before the first wait for a key, and ends the run there.
class TitleCatcher final : public zorkat::KeySource, public zorkat::Display {
public:
    std::optional<zorkat::Key> waitForKey() override { throw FirstWait{}; }
    void discardQueuedKeys() override {}
    void present(const zorkat::ScreenImage& cells, zorkat::Cursor at) override {
        frame = cells;
        cursor = at;
    }
    void bell() override {}
    std::optional<zorkat::ScreenImage> frame;
    zorkat::Cursor cursor;
};

int rgbOf(std::uint8_t colour) {
    const auto& c = zorkat::terminal::vgaPalette[colour & 15u];
    return (c.red << 16) | (c.green << 8) | c.blue;
}

}  // namespace

std::string byteList(std::string_view bytes) {
    std::string list = "[";
    for (char c : bytes) {
        if (list.size() > 1) list += ",";
        list += std::to_string(static_cast<unsigned char>(c));
    }
    return list + "]";
}

void printTerminalBytes(const zorkat::ScreenImage& frame, zorkat::Cursor cursor) {
    using namespace zorkat::terminal;
    FrameRenderer renderer(RenderStyle{Charset::utf8, ColourDepth::trueColour}, TerminalSize{80, 25});
    renderer.forgetScreen();
    const std::string title = std::string(takeOverSequence) + renderer.render(frame, cursor, true);
    const std::string hidden = renderer.render(frame, cursor, false);
    const std::string shown = renderer.render(frame, cursor, true);
    std::printf("{\"title\": %s, \"hidden\": %s, \"shown\": %s}\n", byteList(title).c_str(), byteList(hidden).c_str(),
                byteList(shown).c_str());
}

int main(int argc, char** argv) {
    TitleCatcher catcher;
    zorkat::Console console(catcher, catcher);
    try {
        zorkat::runApplication(console);
    } catch (const FirstWait&) {
    }
    if (!catcher.frame) {
        std::fputs("the program never waited for a key\n", stderr);
        return 1;
    }
    if (argc > 1 && std::string_view(argv[1]) == "--bytes") {
        printTerminalBytes(*catcher.frame, catcher.cursor);
        return 0;
    }
    std::string json = "{\"cells\": [";
    for (int row = 1; row <= zorkat::screenRows; ++row) {
        for (int column = 1; column <= zorkat::screenColumns; ++column) {
            const std::size_t at = zorkat::cellOffset(column, row);
            const std::uint8_t glyph = (*catcher.frame)[at];
            const zorkat::TextAttribute attribute = (*catcher.frame)[at + 1];
            std::string text;
            if (!zorkat::terminal::isBlankGlyph(glyph)) zorkat::appendUtf8(text, zorkat::cp437::toUnicode[glyph]);
            std::string escaped;
            for (char c : text) {
                if (c == '"' || c == '\\') escaped += '\\';
                escaped += c;
            }
            if (row > 1 || column > 1) json += ",";
            json += "[\"" + escaped + "\"," + std::to_string(rgbOf(zorkat::foregroundOf(attribute))) + "," +
                    std::to_string(rgbOf(zorkat::backgroundOf(attribute))) + "," +
                    (zorkat::blinks(attribute) ? "true" : "false") + "]";
        }
    }
    json += "]}\n";
    std::fputs(json.c_str(), stdout);
    return 0;
}
