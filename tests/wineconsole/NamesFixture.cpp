// The table of European names for the console driver: writes the steps that type them as the
// answers of whole applications (as key records carrying each character), and afterwards checks
// the files the program wrote. Runs under wine beside the driver.
// Usage: names_fixture steps TABLE STEPS_FILE
//        names_fixture check TABLE WORK_DIRECTORY
#include <fstream>
#include <iostream>
#include <string>

#include "EuropeanNames.h"

namespace {

using zorkat::testing::NamesSession;

void writeSteps(const NamesSession& session, std::ostream& out) {
    out << "# Generated from the table of European names: every answer typed as key records.\n"
           "start\n"
           "expect-text >Smash any key to continue<\n"
           "type x\n";
    for (std::size_t i = 0; i < session.files.size(); ++i) out << "key Space\n";
    out << "key Enter\n";
    for (std::size_t i = 0; i < session.answers.size(); ++i) {
        out << "type " << session.answers[i].typed << "\nkey Enter\n";
        if ((i + 1) % 20 == 0) out << "expect-text (Y/N)\ntype Y\n";
    }
    out << "key Esc\nexpect-exit 0\nexpect-original\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: names_fixture steps|check TABLE PATH\n";
        return 64;
    }
    try {
        const NamesSession session = zorkat::testing::namesSession(zorkat::testing::readEuropeanNames(argv[2]));
        const std::string mode = argv[1];
        if (mode == "steps") {
            std::ofstream out(argv[3], std::ios::binary);
            writeSteps(session, out);
            return out.flush() ? 0 : 1;
        }
        const std::string faults = zorkat::testing::namesSessionFault(session, argv[3]);
        std::cout << (faults.empty() ? "every name stored as the table says\n" : faults);
        return faults.empty() ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "names_fixture: " << error.what() << "\n";
        return 1;
    }
}
