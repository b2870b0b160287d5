// The entry point in a web page: opens the console on the page's terminal, runs the program, and
// tells the page how it ended. The page keeps the last frame on show.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "Cp437Fold.h"
#include "PageBridge.h"
#include "ProgramFlow.h"
#include "WebSession.h"

// What a typed character is stored as: its code page 437 byte by the table every edge folds with,
// or -1 when the program refuses it. The page's keyboard asks before it sends text, so that it
// knows which characters reached the program (what a later edit of its text field must erase) and
// can name the refused ones; it keeps no table of its own.
extern "C" EMSCRIPTEN_KEEPALIVE int zorkat_fold_character(std::uint32_t codePoint) {
    const auto byte = zorkat::cp437::foldFromUnicode(static_cast<char32_t>(codePoint));
    return byte ? *byte : -1;
}

int main() {
    zorkat::web::WebSession session;
    zorkat::RunOutcome outcome = zorkat::runToOutcome(session, session, std::nullopt);
    session.flush();
    // The page has no standard error: a failure's line is shown with the rest.
    if (!outcome.failure.empty()) outcome.stdoutText += "zorkat-app: " + outcome.failure + "\r\n";
    zorkat::web::reportEnd(outcome.status, outcome.stdoutText);
    return outcome.status;
}
