#pragma once
// The console's keyboard and screen on the Windows console (or on plain pipes and files). While it
// lives it owns the console: a screen buffer of its own, key records with Ctrl-C as a key, the
// control handler. finish() (or the destructor) gives everything back. The waits, the blink and
// the idle timer are the edge core's, as on a POSIX terminal. On a console the frames are painted
// as cells (ConsoleScreen); to a pipe or a file, which has no cells, they go as the escape
// sequences of a POSIX terminal session (bracketed paste on), for the BBS software or the program
// that reads them, through a backlog that a reader which stops reading cannot block (PipeWriter).
// Keys from the console come as key records, keys from a pipe as bytes through the key decoder.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "ConsoleGuard.h"
#include "ConsoleScreen.h"
#include "EdgeConsole.h"
#include "FrameRenderer.h"
#include "PipeReader.h"
#include "PipeWriter.h"

namespace zorkat::windows {

class WindowsConsole final : public terminal::EdgeConsole {
public:
    using Clock = std::chrono::steady_clock;

    // On the process's standard input and output. `streamCharset` is how glyphs go out and typed
    // text is read where those are pipes or files; a console takes and gives Unicode.
    explicit WindowsConsole(terminal::Charset streamCharset);
    ~WindowsConsole() override;
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    // Here finish() writes the last words as they are; a pipe or file that takes nothing for
    // EdgeCore::outputPatience is given up. From then on a control event ends the process at once
    // with the exit status rather than another. Ctrl-Break, the close event and the end of input
    // raise the break request, which ends the wait for a key.

private:
    // The edge's half (EdgePort, EdgeConsole).
    void paint(bool blinkShown) override;
    void ringBell() override;
    void waitFor(std::optional<Clock::time_point> wakeAt) override;
    [[nodiscard]] bool screenHeld() const override { return open_; }
    void giveScreenBack() override;
    void endingWith(int exitStatus) override;
    void writeLastWords(std::string_view lastWords) override;
    void dropQueuedInput() override;

    void readConsoleRecords();
    void readPipe();
    void resize();
    void write(std::string_view bytes);
    // What the pipe or file writer says after a wait: its backlog, or that it broke.
    void takeOutputState();
    void outputGone();

    void* input_;
    void* output_;
    ConsoleGuard guard_;
    // Exactly one of the two: cells on a console, escape sequences to a pipe or a file.
    std::optional<ConsoleScreen> screen_;
    std::optional<terminal::FrameRenderer> sequences_;
    std::optional<PipeWriter> stream_;  // with sequences_
    std::optional<PipeReader> pipe_;

    bool open_ = true;
    bool inputEnded_ = false;
    bool outputBroken_ = false;
};

}  // namespace zorkat::windows
