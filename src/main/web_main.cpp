// The entry point in a web page: opens the console on the page's terminal, runs the program, and
// tells the page how it ended. The page keeps the last frame on show.
#include <string>

#include "PageBridge.h"
#include "ProgramFlow.h"
#include "WebSession.h"

int main() {
    zorkat::web::WebSession session;
    zorkat::RunOutcome outcome = zorkat::runToOutcome(session, session, std::nullopt);
    session.flush();
    // The page has no standard error: a failure's line is shown with the rest.
    if (!outcome.failure.empty()) outcome.stdoutText += "zorkat-app: " + outcome.failure + "\r\n";
    zorkat::web::reportEnd(outcome.status, outcome.stdoutText);
    return outcome.status;
}
