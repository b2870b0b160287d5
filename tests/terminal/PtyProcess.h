#pragma once
// A program in a pseudo-terminal (PtySession) with a terminal emulator showing all it writes.
#include "PtySession.h"
#include "VirtualTerminal.h"

namespace zorkat::testing {

class PtyProcess final : public PtySession {
public:
    explicit PtyProcess(const PtyProgram& program) : PtySession(program), screen_(program.columns, program.rows) {}
    ~PtyProcess() override = default;

    VirtualTerminal& screen() { return screen_; }

private:
    void received(std::string_view bytes) override { screen_.feed(bytes); }
    void resized(int columns, int rows) override { screen_.resize(columns, rows); }

    VirtualTerminal screen_;
};

}  // namespace zorkat::testing
