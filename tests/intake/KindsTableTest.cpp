/*
 * Checks the table of application kinds against fixed facts: each kind's banner, file name,
 * question count and hidden-from row, the spelling of chosen prefixes, and which numbers select a
 * question, the notes or nothing. A last test matches every question's and note line's input place
 * against the kind's form picture, reading character bytes straight from the screen image. The
 * kinds table, kindSpecFor and indexOf must agree on one order: a kind's spec is the table entry
 * at its index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Console.h"
#include "FormInputPlaces.h"
#include "KindsTable.h"
#include "ScreenImages.h"

namespace zorkat {
namespace {

// A banner as written below, each '.' standing for the middle dot (code page 437 byte 250).
std::string banner(std::string text) {
    // Each dot is swapped in place for byte 0xFA, so the written banners stay readable while
    // matching the stored bytes.
    for (char& c : text) {
        if (c == '.') c = '\xFA';
    }
    return text;
}

// The expected facts of one kind; bannerLength is checked apart from the banner itself, which
// catches a dot or space lost in the literal.
struct KindFacts {
    ApplicationKind kind;
    std::size_t bannerLength;
    std::string banner;
    std::string fileName;
    int questionCount;
    int hiddenFrom;
};

TEST(KindsTable, BannersFileNamesAndShapes) {
    const KindFacts facts[] = {
        {ApplicationKind::Ansi, 55, banner("                        A.N.S.i. A.P.P.L.i.C.A.T.i.O.N."), "ANSI.APP", 14,
         16},
        {ApplicationKind::Vga, 45, banner("                V.G.A. A.P.P.L.i.C.A.T.i.O.N."), "VGA.APP", 14, 16},
        {ApplicationKind::Rip, 53, banner("                        R.i.P. A.P.P.L.i.C.A.T.i.O.N."), "RIP.APP", 14, 16},
        {ApplicationKind::Musik, 57, banner("                        M.U.S.i.K. A.P.P.L.i.C.A.T.i.O.N."), "MUSIK.APP",
         14, 16},
        {ApplicationKind::Cour, 63, banner("                        C.O.U.R.R.i.E.R. A.P.P.L.i.C.A.T.i.O.N."),
         "Cour.APP", 15, 17},
        {ApplicationKind::Dist, 71, banner("                        D.i.S.T.R.i.B.U.T.i.O.N. A.P.P.L.i.C.A.T.i.O.N."),
         "Dist.APP", 16, 17},
    };
    ASSERT_EQ(kindsTable().size(), 6u);
    for (const auto& f : facts) {
        const KindSpec& kind = kindSpecFor(f.kind);
        SCOPED_TRACE(f.fileName);
        // Address equality: kindSpecFor answers the table's own entry, not a copy.
        EXPECT_EQ(&kind, &kindsTable()[indexOf(f.kind)]);
        EXPECT_EQ(kind.kind, f.kind);
        EXPECT_EQ(kind.banner.size(), f.bannerLength);
        EXPECT_EQ(kind.banner, f.banner);
        // Every banner ends on a middle dot; as a char it is negative, hence the cast before
        // comparing with 250.
        EXPECT_EQ(static_cast<unsigned char>(kind.banner.back()), 250);
        EXPECT_EQ(kind.fileName, f.fileName);
        EXPECT_EQ(static_cast<int>(kind.questions.size()), f.questionCount);
        EXPECT_EQ(kind.hiddenFrom, f.hiddenFrom);
        // Notes take the number after the last question: Ansi's 14 questions put its notes at 15,
        // Dist's 16 at 17.
        EXPECT_EQ(kind.notes.number, f.questionCount + 1);
        EXPECT_EQ(kind.notes.prefix, "NOTE: ");
        // Every slot 1 to 20 is filled exactly once per pass; numbers run 1..n without gaps.
        std::set<int> slots;
        // Question numbers are checked against their position, so question i+1 sits at index i,
        // and each prefix ends in a space before the answer.
        for (std::size_t i = 0; i < kind.questions.size(); ++i) {
            EXPECT_EQ(kind.questions[i].number, static_cast<int>(i) + 1);
            EXPECT_EQ(kind.questions[i].prefix.back(), ' ');
            slots.insert(kind.questions[i].number);
        }
        for (int line = 1; line <= kind.notes.lineCount; ++line) {
            const NoteLinePlace place = noteLinePlace(kind, line);
            EXPECT_EQ(place.column, 44);
            EXPECT_EQ(place.row, 14 + line);
            slots.insert(place.slot);
        }
        // Twenty distinct slots whose least is 1 and greatest is 20 can only be 1 to 20.
        EXPECT_EQ(slots.size(), 20u);
        EXPECT_EQ(*slots.begin(), 1);
        EXPECT_EQ(*slots.rbegin(), 20);
    }
    // Vga's banner is indented 16 spaces where most others have 24.
    EXPECT_EQ(kindSpecFor(ApplicationKind::Vga).banner.substr(0, 17), std::string(16, ' ') + "V");
}

TEST(KindsTable, PrefixesKeepTheirOddSpellings) {
    const KindSpec& ansi = kindSpecFor(ApplicationKind::Ansi);
    const KindSpec& cour = kindSpecFor(ApplicationKind::Cour);
    const KindSpec& dist = kindSpecFor(ApplicationKind::Dist);
    EXPECT_EQ(ansi.questions[1].prefix, "ABBREViATION: ");
    EXPECT_EQ(dist.questions[12].prefix, "ABBREViATiON: ");
    EXPECT_EQ(ansi.questions[4].prefix, "CiTY, STaTE: ");
    EXPECT_EQ(dist.questions[15].prefix, "City, State: ");
    EXPECT_EQ(cour.questions[11].prefix, "Years as musician: ");
    EXPECT_EQ(kindSpecFor(ApplicationKind::Musik).questions[11].prefix, "Years as musician: ");
    EXPECT_EQ(kindSpecFor(ApplicationKind::Rip).questions[11].prefix, "Years as artist: ");
    EXPECT_EQ(cour.questions[13].prefix, "Current Affils #1: ");
    EXPECT_EQ(cour.questions[14].prefix, "Current Affils #2: ");
    EXPECT_EQ(dist.questions[10].prefix, "Software Type Supported: ");
}

TEST(KindsTable, QuestionNumberedSelectsAQuestionTheNotesOrNothing) {
    struct Case {
        ApplicationKind kind;
        int number;
        int selects;  // 0 nothing, 1 question, 2 notes
    };
    const Case cases[] = {
        {ApplicationKind::Ansi, 1, 1},  {ApplicationKind::Ansi, 14, 1},     {ApplicationKind::Ansi, 15, 2},
        {ApplicationKind::Ansi, 16, 0}, {ApplicationKind::Ansi, 0, 0},      {ApplicationKind::Ansi, -1, 0},
        {ApplicationKind::Vga, 15, 2},  {ApplicationKind::Rip, 15, 2},      {ApplicationKind::Musik, 15, 2},
        {ApplicationKind::Cour, 15, 1}, {ApplicationKind::Cour, 16, 2},     {ApplicationKind::Cour, 17, 0},
        {ApplicationKind::Dist, 16, 1}, {ApplicationKind::Dist, 17, 2},     {ApplicationKind::Dist, 18, 0},
        {ApplicationKind::Dist, 99, 0}, {ApplicationKind::Dist, -32768, 0},
    };
    for (const Case& c : cases) {
        const KindSpec& kind = kindSpecFor(c.kind);
        // index() follows the variant's order of alternatives, so 1 must hold a question pointer
        // and 2 a notes pointer.
        const QuestionSelection selection = questionNumbered(kind, c.number);
        SCOPED_TRACE(std::string(kind.fileName) + " " + std::to_string(c.number));
        ASSERT_EQ(static_cast<int>(selection.index()), c.selects);
        if (c.selects == 1) {
            EXPECT_EQ(std::get<const QuestionSpec*>(selection)->number, c.number);
        }
        if (c.selects == 2) {
            EXPECT_EQ(std::get<const NotesBlock*>(selection), &kind.notes);
        }
    }
}

// Reads length character bytes rightward from the given cell; cellOffset addresses the character
// byte, and the colour byte beside it is skipped.
std::string textOnPicture(const ScreenImage& image, int column, int row, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>(image[cellOffset(column + static_cast<int>(i), row)]));
    return text;
}

TEST(KindsTable, EveryInputPlaceFollowsItsLabelAndABlankOnItsPicture) {
    for (const KindSpec& kind : kindsTable()) {
        const ScreenImage& picture = screenImageFor(kind.formImage);
        const std::vector<testing::FormInputPlace> places = testing::formInputPlacesOf(kind.formImage);
        ASSERT_EQ(places.size(), kind.questions.size()) << kind.fileName;
        for (const QuestionSpec& q : kind.questions) {
            SCOPED_TRACE(std::string(kind.fileName) + " question " + std::to_string(q.number));
            const auto place = std::find_if(places.begin(), places.end(),
                                            [&q](const testing::FormInputPlace& p) { return p.number == q.number; });
            ASSERT_NE(place, places.end());
            EXPECT_EQ((std::pair{q.column, q.row}), (std::pair{place->column, place->row}));
            const std::string label(place->label);
            // The input place and the column before it are both blank on the picture.
            EXPECT_EQ(picture[cellOffset(q.column - 1, q.row)], ' ');
            EXPECT_EQ(picture[cellOffset(q.column, q.row)], ' ');
            // The label ends just before that blank: a six-character label with its place at
            // column 9 is read from columns 2 to 7, leaving column 8 blank.
            EXPECT_EQ(textOnPicture(picture, q.column - 1 - static_cast<int>(label.size()), q.row, label.size()),
                      label);
        }
        for (int line = 1; line <= kind.notes.lineCount; ++line) {
            const NoteLinePlace place = noteLinePlace(kind, line);
            SCOPED_TRACE(std::string(kind.fileName) + " note line " + std::to_string(line));
            EXPECT_EQ(picture[cellOffset(place.column - 1, place.row)], ' ');
            EXPECT_EQ(textOnPicture(picture, place.column - 3, place.row, 2), std::to_string(line) + ".");
        }
    }
}

}  // namespace
}  // namespace zorkat
