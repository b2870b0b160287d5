// Writes the page's constants.js from the program's own headers, so that the page and the program
// never disagree about the blink, the palette, the blank glyphs, the quit key or where the menu is.
// Built with the page's compiler and run under Node.js at build time:
//   node make-constants.js OUT_FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BlinkClock.h"
#include "ColourSequences.h"
#include "GlyphEncoding.h"
#include "KeyDecoder.h"
#include "MenuState.h"
#include "TextAttribute.h"

namespace {

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value & 0xFFu);
    return text;
}

std::string constantsScript() {
    using namespace zorkat;
    std::string out =
        "// Made from the program's headers by web/make-constants.cpp when the page is built: not to be "
        "edited.\n";
    out += "export const blinkHalfPeriodMs = " + std::to_string(terminal::BlinkClock::halfPeriod.count()) + ";\n";
    out += "export const palette = [";
    for (std::size_t at = 0; at < terminal::vgaPalette.size(); ++at) {
        const terminal::Rgb& rgb = terminal::vgaPalette[at];
        char colour[16];
        std::snprintf(colour, sizeof colour, "\"#%02x%02x%02x\"", unsigned{rgb.red}, unsigned{rgb.green},
                      unsigned{rgb.blue});
        out += (at == 0 ? "" : ", ") + std::string(colour);
    }
    out += "];\n";
    out += "export const blankGlyphs = [";
    bool first = true;
    for (unsigned glyph = 0; glyph < 256; ++glyph) {
        if (!terminal::isBlankGlyph(static_cast<std::uint8_t>(glyph))) continue;
        out += (first ? "" : ", ") + hexByte(glyph);
        first = false;
    }
    out += "];\n";
    out += "export const quitByte = " + hexByte(terminal::KeyDecoderOptions{}.quitByte) + ";\n";
    out += "export const menu = { firstRow: " + std::to_string(firstKindRow) +
           ", lastRow: " + std::to_string(lastKindRow) + ", firstColumn: " + std::to_string(menuFirstColumn) +
           ", lastColumn: " + std::to_string(menuLastColumn) + ", titleColumn: " + std::to_string(menuTitleCentre) +
           ", highlight: " + hexByte(makeAttribute(menuHighlightText, menuHighlightBack)) + " };\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-constants OUT_FILE\n", stderr);
        return 2;
    }
    const std::string script = constantsScript();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(script.data(), 1, script.size(), file) != script.size() ||
        std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return EXIT_SUCCESS;
}
