#pragma once
// A program in a pseudo-terminal (PtySession) with a terminal emulator showing all it writes.
#include "PtySession.h"
#include "VirtualTerminal.h"

namespace zorkat::testing {

// The terminal the program meets: a UTF-8 one unless said otherwise, answering queries or silent.
struct EmulatedTerminal {
    Decoding decoding = Decoding::utf8;
    bool answers = true;
};

class PtyProcess final : public PtySession {
public:
    explicit PtyProcess(const PtyProgram& program, EmulatedTerminal terminal = {})
        : PtySession(program), screen_(program.columns, program.rows, terminal.decoding), answers_(terminal.answers) {}
    ~PtyProcess() override = default;

    VirtualTerminal& screen() { return screen_; }

private:
    void received(std::string_view bytes) override { screen_.feed(bytes); }
    void resized(int columns, int rows) override { screen_.resize(columns, rows); }
    std::string answers() override {
        std::string sent = screen_.takeAnswers();
        return answers_ ? sent : std::string{};
    }

    VirtualTerminal screen_;
    bool answers_;
};

}  // namespace zorkat::testing
