#pragma once
// Everything that differs between the six kinds of application, as constant data: menu title and
// colour, form picture, questions and their places, the notes block, hidden review numbers, file
// name and banner.
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "ApplicationKind.h"
#include "ByteString.h"
#include "ScreenImages.h"

namespace zorkat {

struct QuestionSpec {
    int number;               // its answer's slot, and what is typed at "Change Which Number: " to answer it again
    std::string_view prefix;  // stored in front of the answer; ends with one space
    int column;               // where the line input starts
    int row;
};

struct NotesBlock {
    int number;               // the number of single-line questions plus one; also the first line's slot
    std::string_view prefix;  // "NOTE: "
    int column;               // 44
    int firstRow;             // 15
    int lineCount;            // 6, 5 or 4: the notes always fill the slots up to 20
};

struct KindSpec {
    ApplicationKind kind;
    std::string_view menuWording;  // the menu title before its "(FILE.APP)"
    std::uint8_t menuColour;       // the title's colour when its row is not highlighted
    ScreenImageId formImage;
    std::span<const QuestionSpec> questions;
    NotesBlock notes;
    int hiddenFrom;             // first review row whose number is wiped, through row 20
    std::string_view fileName;  // created in the current directory, letter case exactly
    std::string_view banner;    // first line of the file, code page 437
};

struct NoteLinePlace {
    int column;
    int row;
    int slot;
};

// The six rows in ApplicationKind order.
std::span<const KindSpec> kindsTable();
const KindSpec& kindSpecFor(ApplicationKind kind);

// The kind's title on the selection menu: its wording, then its file name in capitals in brackets.
ByteString menuTitle(const KindSpec& kind);

// What a number typed at a correction selects: a question, the whole notes block, or nothing.
using QuestionSelection = std::variant<std::monostate, const QuestionSpec*, const NotesBlock*>;
QuestionSelection questionNumbered(const KindSpec& kind, int number);

// Where note line `line` (1 to lineCount) is typed and which slot it fills.
NoteLinePlace noteLinePlace(const KindSpec& kind, int line);

}  // namespace zorkat
