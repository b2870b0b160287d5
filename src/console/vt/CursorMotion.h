#pragma once
// The shortest control sequence that moves the terminal's cursor.
#include <optional>
#include <string>

namespace zorkat::terminal {

// A cell of the terminal, 1-based.
struct Place {
    int column = 1;
    int row = 1;
    friend bool operator==(const Place&, const Place&) = default;
};

// The fewest bytes that take the cursor from `from` to `to`; from an unknown place only an
// absolute move will do. Never a line feed that could scroll.
std::string cursorMotion(std::optional<Place> from, Place to);

}  // namespace zorkat::terminal
