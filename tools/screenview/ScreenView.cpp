// screenview: a developer tool for reviewing the built-in pictures (not part of zorkat-app).
//
//   screenview NAME                           show the picture in this terminal (UTF-8, SGR colours)
//   screenview NAME --bin FILE.BIN            write it as a scene .BIN file with a SAUCE record
//   screenview NAME --png FILE.png [--font F] [--scale N]
//                                             render it as a PNG (F: an uncompressed PSF font)
//   screenview NAME --overlay FILE ...        any of these with run-time text drawn over the picture
//                                             first (the menu, typed answers; format in Overlay.h)
//   screenview --list                         the picture names
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Cp437.h"
#include "Overlay.h"
#include "PngRender.h"
#include "Sauce.h"
#include "ScreenImages.h"
#include "Utf8.h"

namespace {

using zorkat::ScreenImageId;

// Pairs a command-line name with its picture. --list prints in this order, and lookup needs an
// exact, case-sensitive match.
struct Named {
    std::string_view name;
    ScreenImageId id;
};
constexpr std::array<Named, 6> pictures = {{{"Intro", ScreenImageId::Intro},
                                            {"MainMenu", ScreenImageId::MainMenu},
                                            {"ArtistForm", ScreenImageId::ArtistForm},
                                            {"MusikForm", ScreenImageId::MusikForm},
                                            {"CourierForm", ScreenImageId::CourierForm},
                                            {"DistForm", ScreenImageId::DistForm}}};

// The picture as UTF-8 text with SGR colours, one line per row.
std::string terminalText(const zorkat::ScreenImage& image) {
    // Maps PC colour numbers to ANSI ones, for example PC 1 to ANSI 4 and PC 4 to ANSI 1, with 2
    // and 7 unchanged.
    static constexpr std::array<int, 8> ansiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour order -> ANSI
    std::string out;
    // Remembers the previous cell's attribute so a colour sequence is sent only on a change. It is
    // reset each row because every row ends with an SGR reset.
    int last = -1;
    for (int row = 1; row <= zorkat::screenRows; ++row) {
        for (int column = 1; column <= zorkat::screenColumns; ++column) {
            const std::uint8_t glyph = image[zorkat::cellOffset(column, row)];
            const int attribute = image[zorkat::cellOffset(column, row) + 1];
            if (attribute != last) {
                // Foregrounds 8 to 15 use the 90-range codes, the background uses three bits, and
                // bit 7 adds SGR 5. For example, 0x4B gives 90+6 = 96 and 40+1 = 41. The leading 0
                // clears any blink left from the previous attribute.
                const int fore = attribute & 0x0F, back = (attribute >> 4) & 0x07;
                out += "\x1b[0;" +
                       std::to_string((fore >= 8 ? 90 : 30) + ansiOfPc[static_cast<std::size_t>(fore & 7)]) + ";" +
                       std::to_string(40 + ansiOfPc[static_cast<std::size_t>(back)]) +
                       ((attribute & 0x80) != 0 ? ";5" : "") + "m";
                last = attribute;
            }
            const char32_t c = zorkat::cp437::toUnicode[glyph];
            // When glyph 0 maps to a control code point, a blank is written so the terminal is not
            // sent a control character.
            zorkat::appendUtf8(out, c < 0x20 && glyph == 0 ? U' ' : c);
        }
        out += "\x1b[0m\n";
        last = -1;
    }
    return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state carries any failure from opening or writing, so the result is true only if
    // open, write and flush all succeeded.
    return static_cast<bool>(file.flush());
}

int usage() {
    std::cerr
        << "usage: screenview NAME [--overlay FILE] [--bin FILE.BIN] [--png FILE.png [--font FONT.psf] [--scale N]]\n"
           "       screenview --list\n";
    // Exit 2 marks a usage error, while 1 marks a file or overlay fault.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // --list is honoured only as the sole argument.
    if (args.size() == 1 && args[0] == "--list") {
        for (const auto& picture : pictures) std::cout << picture.name << "\n";
        return 0;
    }
    if (args.empty()) return usage();
    const Named* chosen = nullptr;
    for (const auto& picture : pictures) {
        if (picture.name == args[0]) chosen = &picture;
    }
    if (chosen == nullptr) {
        std::cerr << "screenview: no picture named " << args[0] << " (try --list)\n";
        return 2;
    }
    zorkat::ScreenImage image = zorkat::screenImageFor(chosen->id);
    std::string binPath, pngPath, fontPath, overlayPath;
    int scale = 1;
    // Options after the name come in flag-value pairs, and a repeated flag overwrites the earlier
    // one. A flag without a value, or an unknown flag, ends in usage. --scale goes through atoi,
    // so a non-number becomes 0, which renderPng raises to 1.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return usage();
        if (args[i] == "--bin")
            binPath = args[++i];
        else if (args[i] == "--png")
            pngPath = args[++i];
        else if (args[i] == "--overlay")
            overlayPath = args[++i];
        else if (args[i] == "--font")
            fontPath = args[++i];
        else if (args[i] == "--scale")
            scale = std::atoi(args[++i].c_str());
        else
            return usage();
    }
    // The overlay is drawn before any output, so the terminal view, .BIN and PNG all show it. A
    // faulty overlay stops the run before anything is written.
    if (!overlayPath.empty()) {
        std::ifstream file(overlayPath, std::ios::binary);
        if (!file) {
            std::cerr << "screenview: cannot read " << overlayPath << "\n";
            return 1;
        }
        std::stringstream text;
        text << file.rdbuf();
        if (const std::string fault = zorkat::screenview::applyOverlay(image, text.str()); !fault.empty()) {
            std::cerr << "screenview: " << overlayPath << ", " << fault << "\n";
            return 1;
        }
    }
    // The terminal view is printed only when no file is asked for, even if --font or --scale were
    // given.
    if (binPath.empty() && pngPath.empty()) {
        std::cout << terminalText(image) << std::flush;
        return 0;
    }
    // The .BIN file is written first, and a failure there returns before the PNG is attempted.
    if (!binPath.empty() && !writeFile(binPath, zorkat::screenview::binFileOf(image, std::string(chosen->name)))) {
        std::cerr << "screenview: cannot write " << binPath << "\n";
        return 1;
    }
    if (!pngPath.empty()) {
        std::optional<zorkat::screenview::PsfFont> font;
        if (!fontPath.empty()) {
            font = zorkat::screenview::loadPsfFont(fontPath);
            // A font that cannot be loaded is not fatal: the PNG is still rendered with the drawn
            // blocks and boxes.
            if (!font) std::cerr << "screenview: " << fontPath << " is not an uncompressed PSF font; drawing boxes\n";
        }
        if (!writeFile(pngPath, zorkat::screenview::renderPng(image, font ? &*font : nullptr, scale))) {
            std::cerr << "screenview: cannot write " << pngPath << "\n";
            return 1;
        }
    }
    return 0;
}
