#pragma once
// A program in a pseudo-terminal (PtySession) with a terminal emulator showing all it writes.
#include <utility>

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
    // From now on the terminal's answers wait here instead of going to the program at once, as
    // over a slow link: the test types them when it likes.
    void holdAnswers() { holding_ = true; }
    std::string takeHeldAnswers() { return std::exchange(held_, {}); }

private:
    void received(std::string_view bytes) override { screen_.feed(bytes); }
    void resized(int columns, int rows) override { screen_.resize(columns, rows); }
    std::string answers() override {
        std::string sent = screen_.takeAnswers();
        if (holding_) {
            held_ += sent;
            return {};
        }
        return answers_ ? sent : std::string{};
    }

    VirtualTerminal screen_;
    bool answers_;
    bool holding_ = false;
    std::string held_;
};

}  // namespace zorkat::testing
