#include "FormCycle.h"

namespace zorkat {

namespace {

constexpr int reviewPromptRow = 22;
constexpr int correctionPromptRow = 23;

void askQuestions(Console& console, FormCycle& cycle, const KindSpec& kind, AnswerSheet& sheet) {
    // One test after the other, so a full pass cascades through every question in order.
    for (const QuestionSpec& question : kind.questions) {
        if (cycle.currentQuestion != question.number) continue;
        console.moveCursor(static_cast<std::uint8_t>(question.column), static_cast<std::uint8_t>(question.row));
        sheet.setSlot(question.slot, ByteString(question.prefix) + console.readLine());
        if (!cycle.singleQuestionMode) ++cycle.currentQuestion;
    }
}

void askNotes(Console& console, const FormCycle& cycle, const KindSpec& kind, AnswerSheet& sheet) {
    if (cycle.currentQuestion != kind.notes.number) return;
    for (int line = 1; line <= kind.notes.lineCount; ++line) {
        const NoteLinePlace place = noteLinePlace(kind, line);
        console.moveCursor(static_cast<std::uint8_t>(place.column), static_cast<std::uint8_t>(place.row));
        sheet.setSlot(place.slot, ByteString(kind.notes.prefix) + console.readLine());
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
        askQuestions(console, cycle, kind, sheet);
        askNotes(console, cycle, kind, sheet);
        reviewScreen(console, kind, sheet);
        if (confirmed(console)) return;
        cycle.currentQuestion = askCorrection(console);
        cycle.singleQuestionMode = true;
    }
}

}  // namespace zorkat
