// The entry point in a web page: opens the console on the page's terminal, runs the program, and
// tells the page how it ended. The page keeps the last frame on show.
#include <exception>
#include <string>

#include "Console.h"
#include "PageBridge.h"
#include "ProgramFlow.h"
#include "ProgramStop.h"
#include "WebSession.h"

namespace {

constexpr zorkat::TextAttribute lightGreyOnBlack = 0x07;
constexpr int statusAfterCrash = 70;  // as on a terminal: sysexits' EX_SOFTWARE

}  // namespace

int main() {
    zorkat::web::WebSession session;
    zorkat::Console console(session, session, lightGreyOnBlack);
    int status = 0;
    std::string stdoutText;
    try {
        zorkat::runApplication(console);
    } catch (const zorkat::ProgramStop& stop) {
        status = stop.exitStatus();
        stdoutText = stop.stdoutText();
    } catch (const std::exception& e) {
        status = statusAfterCrash;
        stdoutText = std::string("zorkat-app: ") + e.what() + "\r\n";
    }
    console.present();
    session.flush();
    zorkat::web::reportEnd(status, stdoutText);
    return status;
}
