#pragma once
// A real terminal emulator (libvterm) that tests feed with the program's output and then read
// back cell by cell, as a person would look at the screen.
#include <string>
#include <string_view>

#include "ColourSequences.h"
#include "CursorMotion.h"

struct VTerm;
struct VTermScreen;

namespace zorkat::testing {

// A colour as the emulator holds it: the terminal's default, an index of its palette, or 24-bit.
struct SeenColour {
    enum class Kind { terminalDefault, indexed, rgb };
    Kind kind = Kind::terminalDefault;
    int index = 0;
    terminal::Rgb rgb{0, 0, 0};
    friend bool operator==(const SeenColour&, const SeenColour&) = default;
};
std::string describe(const SeenColour& colour);

struct SeenCell {
    char32_t glyph;  // an empty cell reads as a blank
    SeenColour foreground;
    SeenColour background;
    bool sgrBlink;
};

// How the emulator reads the bytes it is fed: as UTF-8, or each byte a character of its own, as a
// terminal set to a single-byte character set (code page 437 on a BBS client, Latin-1) does.
enum class Decoding { utf8, singleByte };

class VirtualTerminal {
public:
    VirtualTerminal(int columns, int rows, Decoding decoding = Decoding::utf8);
    ~VirtualTerminal();
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    // Bytes as the program wrote them, cut anywhere.
    void feed(std::string_view bytes);
    void resize(int columns, int rows);

    [[nodiscard]] SeenCell cellAt(int column, int row) const;  // 1-based
    [[nodiscard]] std::u32string rowText(int row) const;       // trailing blanks removed
    [[nodiscard]] terminal::Place cursor() const;
    [[nodiscard]] bool cursorVisible() const { return observed_.cursorVisible; }
    [[nodiscard]] bool onAlternateScreen() const { return observed_.alternateScreen; }
    [[nodiscard]] int bells() const { return observed_.bells; }
    // What the emulator sent back since the last call, as a terminal answers queries (a cursor
    // position report, device attributes ...).
    std::string takeAnswers();
    [[nodiscard]] int columns() const { return columns_; }
    [[nodiscard]] int rows() const { return rows_; }

    // What the emulator reports through its callbacks rather than its cells.
    struct Observed {
        bool cursorVisible = true;
        bool alternateScreen = false;
        int bells = 0;
    };

private:
    VTerm* vt_;
    VTermScreen* screen_;
    int columns_;
    int rows_;
    Observed observed_;
    Decoding decoding_;
    std::string pending_;  // the start of a UTF-8 character whose rest has not come yet
    std::string answers_;
};

std::string toUtf8(const std::u32string& text);

}  // namespace zorkat::testing
