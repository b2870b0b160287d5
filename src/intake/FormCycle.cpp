#include "FormCycle.h"

#include <variant>

namespace zorkat {

namespace {

constexpr int reviewPromptRow = 22;
constexpr int correctionPromptRow = 23;

void askQuestion(Console& console, const QuestionSpec& question, AnswerSheet& sheet) {
    console.moveCursor(static_cast<std::uint8_t>(question.column), static_cast<std::uint8_t>(question.row));
    sheet.setSlot(question.number, ByteString(question.prefix) + console.readLine());
}

void askNotes(Console& console, const KindSpec& kind, AnswerSheet& sheet) {
    for (int line = 1; line <= kind.notes.lineCount; ++line) {
        const NoteLinePlace place = noteLinePlace(kind, line);
        console.moveCursor(static_cast<std::uint8_t>(place.column), static_cast<std::uint8_t>(place.row));
        sheet.setSlot(place.slot, ByteString(kind.notes.prefix) + console.readLine());
    }
}

// Asks what the number selects (a question, or the whole notes block); false when it selects nothing.
bool askNumbered(Console& console, const KindSpec& kind, int number, AnswerSheet& sheet) {
    const QuestionSelection selection = questionNumbered(kind, number);
    if (const auto* question = std::get_if<const QuestionSpec*>(&selection)) {
        askQuestion(console, **question, sheet);
        return true;
    }
    if (std::holds_alternative<const NotesBlock*>(selection)) {
        askNotes(console, kind, sheet);
        return true;
    }
    return false;
}

// The first pass asks every number in turn, the notes last; a correction asks its number alone.
void askPass(Console& console, FormCycle& cycle, const KindSpec& kind, AnswerSheet& sheet) {
    if (cycle.singleQuestionMode) {
        askNumbered(console, kind, cycle.currentQuestion, sheet);
        return;
    }
    while (askNumbered(console, kind, cycle.currentQuestion, sheet) && cycle.currentQuestion < kind.notes.number) {
        ++cycle.currentQuestion;
    }
}

void reviewScreen(Console& console, const KindSpec& kind, const AnswerSheet& sheet) {
    console.clearScreen();
    for (int slot = 1; slot <= AnswerSheet::slotCount; ++slot) {
        console.setTextColour(colour::lightCyan);
        console.writeNumber(slot);
        console.writeText(' ');
        console.setTextColour(colour::darkGrey);
        console.writeLine(sheet.slot(slot));
    }
    // The note lines' numbers are wiped, on fixed rows even when a long entry pushed them down.
    for (int row = kind.hiddenFrom; row <= AnswerSheet::slotCount; ++row) {
        console.moveCursor(1, static_cast<std::uint8_t>(row));
        console.writeText("  ");
    }
    console.moveCursor(1, reviewPromptRow);
    console.setTextColour(colour::cyan);
    console.writeText("Is this info correct (Y/N): ");
}

// Keys are taken one code at a time, so each half of an extended key is tested on its own. Only a
// typed key answers: a paste that runs on into the review is dropped to its end, here and at the
// correction's number.
bool confirmed(Console& console) {
    const PastedKeysRefused typedOnly(console);
    for (;;) {
        const std::uint8_t answer = Console::upperCase(console.readKey());
        if (answer == 'Y') return true;
        if (answer == 'N') return false;
    }
}

std::int16_t askCorrection(Console& console) {
    console.moveCursor(1, correctionPromptRow);
    console.setTextColour(colour::lightCyan);
    console.writeText("Change Which Number: ");
    const PastedKeysRefused typedOnly(console);
    const NumberEntry entry = console.readNumber();
    // An entry that is not a number selects nothing, like a number no question has: the answers
    // typed so far are worth more than an error stop.
    return entry.error == 0 ? entry.value : std::int16_t{0};
}

}  // namespace

void runFormCycle(Console& console, FormCycle& cycle, const KindSpec& kind, AnswerSheet& sheet) {
    cycle = FormCycle{};
    sheet.empty();
    for (;;) {
        console.showScreenImage(screenImageFor(kind.formImage));
        askPass(console, cycle, kind, sheet);
        reviewScreen(console, kind, sheet);
        if (confirmed(console)) return;
        cycle.currentQuestion = askCorrection(console);
        cycle.singleQuestionMode = true;
    }
}

}  // namespace zorkat
