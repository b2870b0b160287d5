/*
 * Builds the constant row for each of the six application kinds, and the lookups over those rows.
 * Question lists are std::arrays at namespace scope, and each KindSpec keeps them as spans.
 * Banners are built into fixed buffers, and the table holds views of those buffers.
 * questionNumbered and noteLinePlace turn a typed number, or a note line, into what the form cycle
 * asks and where. menuTitle derives the menu's text from a row.
 */
#include "KindsTable.h"

#include <array>
#include <cassert>
#include <string>

#include "TextAttribute.h"

namespace zorkat {

namespace {

// ---- Questions ----

// Questions 1 to 11 are the same on every form but the distribution site's.
constexpr std::array<QuestionSpec, 11> personalAndBbsQuestions{{
    {1, "ALiAS: ", 9, 5},
    {2, "ABBREViATION: ", 15, 6},
    {3, "Real Name: ", 13, 7},
    {4, "Phone #: ", 11, 8},
    {5, "CiTY, STaTE: ", 14, 9},
    {6, "Do You Have A BBS? ", 22, 13},
    {7, "Your BBSs Name: ", 9, 14},
    {8, "Your BBSs Phone #: ", 12, 15},
    {9, "Your BBSs # of Nodes: ", 15, 16},
    {10, "Your BBSs Storage: ", 12, 17},
    {11, "Your BBSs Affils: ", 11, 18},
}};

// Puts the eleven shared questions first and the kind's own after them, so for N = 3 the result
// holds numbers 1 to 14 at indices 0 to 13. The own list must carry numbers from 12 on, because
// questionNumbered finds a question by its number field, not by its place.
template <std::size_t N>
constexpr std::array<QuestionSpec, 11 + N> afterPersonalAndBbs(const std::array<QuestionSpec, N>& own) {
    std::array<QuestionSpec, 11 + N> all{};
    for (std::size_t i = 0; i < 11; ++i) all[i] = personalAndBbsQuestions[i];
    for (std::size_t i = 0; i < N; ++i) all[11 + i] = own[i];
    return all;
}

constexpr auto artistQuestions = afterPersonalAndBbs<3>({{
    {12, "Years as artist: ", 59, 5},
    {13, "Previous Affils #1: ", 45, 7},
    {14, "Previous Affils #2: ", 45, 8},
}});

constexpr auto musikQuestions = afterPersonalAndBbs<3>({{
    {12, "Years as musician: ", 61, 5},
    {13, "Previous Affils #1: ", 45, 7},
    {14, "Previous Affils #2: ", 45, 8},
}});

// The courier form asks "Years as musician: " too: the stored prefix is the group's own wording.
constexpr auto courierQuestions = afterPersonalAndBbs<4>({{
    {12, "Years as musician: ", 60, 4},
    {13, "Previous Affils #1: ", 45, 6},
    {14, "Current Affils #1: ", 45, 8},
    {15, "Current Affils #2: ", 45, 9},
}});

// The distribution site: the board on the left half of the form first, then the person.
constexpr std::array<QuestionSpec, 16> distQuestions{{
    {1, "BBS Name: ", 13, 5},
    {2, "Phone #: ", 12, 6},
    {3, "# of Nodes: ", 15, 7},
    {4, "Storage: ", 12, 8},
    {5, "Affils #1: ", 13, 9},
    {6, "Affils #2: ", 13, 10},
    {7, "Software: ", 13, 11},
    {8, "Nets #1: ", 11, 12},
    {9, "Nets #2: ", 11, 13},
    {10, "# of Users: ", 15, 14},
    {11, "Software Type Supported: ", 14, 16},
    {12, "ALiAS: ", 48, 5},
    {13, "ABBREViATiON: ", 54, 6},
    {14, "Real Name: ", 52, 7},
    {15, "Phone #: ", 50, 8},
    {16, "City, State: ", 53, 9},
}};

// The notes fill every slot after the single-line questions, up to slot 20.
constexpr NotesBlock notesAfter(int questionCount) {
    // The notes take the next number and every slot left through 20. After 14 questions that is
    // number 15 and 21 - 15 = 6 lines, in slots 15 to 20; after 16 questions it is number 17 and 4
    // lines.
    const int number = questionCount + 1;
    return NotesBlock{number, "NOTE: ", 44, 15, 21 - number};
}

// ---- Banners ----

// Leading blanks, then each letter of the kind's word and of APPLiCATiON followed by the middle
// dot (250), the two words parted by one plain blank.
struct BannerText {
    // Eighty bytes hold the longest banner: DiSTRiBUTiON gives 24 blanks, 12 letter-and-dot pairs,
    // one blank and 11 more pairs, so 24 + 24 + 1 + 22 = 71 bytes.
    std::array<char, 80> bytes{};
    std::size_t length = 0;
    constexpr void put(char c) { bytes[length++] = c; }
    [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), length}; }
};

// The ANSi banner is 24 blanks, 8 bytes for its four letters, one blank and 22 bytes for
// APPLiCATiON, 55 in all. A dot follows the last letter too, so the banner ends with one.
constexpr BannerText makeBanner(int leadingBlanks, std::string_view word) {
    constexpr char middleDot = '\xFA';
    BannerText banner;
    for (int i = 0; i < leadingBlanks; ++i) banner.put(' ');
    for (char c : word) {
        banner.put(c);
        banner.put(middleDot);
    }
    banner.put(' ');
    for (char c : std::string_view("APPLiCATiON")) {
        banner.put(c);
        banner.put(middleDot);
    }
    return banner;
}

// These are constexpr objects with static storage, so the views the table keeps into them stay
// valid for the whole run.
constexpr BannerText ansiBanner = makeBanner(24, "ANSi");
constexpr BannerText vgaBanner = makeBanner(16, "VGA");
constexpr BannerText ripBanner = makeBanner(24, "RiP");
constexpr BannerText musikBanner = makeBanner(24, "MUSiK");
constexpr BannerText courBanner = makeBanner(24, "COURRiER");
constexpr BannerText distBanner = makeBanner(24, "DiSTRiBUTiON");

// ---- The table ----

const std::array<KindSpec, kindCount> table{{
    {ApplicationKind::Ansi, "Apply As: ANSi ARTiST ", colour::darkGrey, ScreenImageId::ArtistForm, artistQuestions,
     notesAfter(14), 16, "ANSI.APP", ansiBanner.view()},
    {ApplicationKind::Vga, "Apply As: VGA ARTiST ", colour::lightGrey, ScreenImageId::ArtistForm, artistQuestions,
     notesAfter(14), 16, "VGA.APP", vgaBanner.view()},
    {ApplicationKind::Rip, "Apply As: RiP ARTiST ", colour::white, ScreenImageId::ArtistForm, artistQuestions,
     notesAfter(14), 16, "RIP.APP", ripBanner.view()},
    {ApplicationKind::Musik, "Apply As: MUZiK COMPOZER (.MOD)", colour::white, ScreenImageId::MusikForm, musikQuestions,
     notesAfter(14), 16, "MUSIK.APP", musikBanner.view()},
    {ApplicationKind::Cour, "Apply to Be: A COURiER ", colour::lightGrey, ScreenImageId::CourierForm, courierQuestions,
     notesAfter(15), 17, "Cour.APP", courBanner.view()},
    {ApplicationKind::Dist, "Apply to Be: DiSTRiBUTiON SiTE ", colour::darkGrey, ScreenImageId::DistForm, distQuestions,
     notesAfter(16), 17, "Dist.APP", distBanner.view()},
}};

}  // namespace

std::span<const KindSpec> kindsTable() { return table; }

// Relies on the table's rows standing in the order indexOf gives; a row out of place would hand
// back another kind's spec.
const KindSpec& kindSpecFor(ApplicationKind kind) { return table[indexOf(kind)]; }

ByteString menuTitle(const KindSpec& kind) {
    std::string title(kind.menuWording);
    title += '(';
    // Only ASCII a to z are raised, so Cour.APP becomes COUR.APP in the title while the wording
    // before it keeps its mixed case.
    for (char c : kind.fileName) title += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    title += ')';
    return ByteString(title);
}

// The questions are searched first, then the notes' number, which is one past the last question,
// so the two never overlap. For an artist kind, 15 selects the notes, while 0 or 16 selects
// nothing and the form cycle asks nothing.
QuestionSelection questionNumbered(const KindSpec& kind, int number) {
    for (const QuestionSpec& question : kind.questions) {
        if (question.number == number) return &question;
    }
    if (number == kind.notes.number) return &kind.notes;
    return std::monostate{};
}

NoteLinePlace noteLinePlace(const KindSpec& kind, int line) {
    assert(line >= 1 && line <= kind.notes.lineCount);
    return NoteLinePlace{kind.notes.column, kind.notes.firstRow + line - 1, kind.notes.number + line - 1};
}

}  // namespace zorkat
