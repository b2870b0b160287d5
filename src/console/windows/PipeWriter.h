#pragma once
// Standard output that is not a console (a pipe or a file) is written by a thread of its own, so
// that a reader that stops reading (a door host that hangs) never holds the program in WriteFile:
// what it has not taken yet waits in a backlog, as on a POSIX terminal.
#include <chrono>
#include <memory>
#include <string_view>

namespace zorkat::windows {

class PipeWriter {
public:
    using Clock = std::chrono::steady_clock;

    explicit PipeWriter(void* output);

    // A reader that keeps up has taken what is sent within this time, as from a plain write;
    // otherwise the rest waits in the backlog.
    static constexpr std::chrono::milliseconds briefWait{50};

    // Queues `bytes` behind what waits and gives the reader briefWait to take them; never blocks
    // longer. Dropped once the output is broken.
    void send(std::string_view bytes);
    // Some bytes have not been taken yet.
    [[nodiscard]] bool waiting() const;
    // The output refused a write (a closed pipe, a full disk): nothing more goes out.
    [[nodiscard]] bool broken() const;
    // Signalled when the backlog has gone, or the output broke.
    [[nodiscard]] void* settledEvent() const;
    // Waits until the backlog has gone, or until the reader has taken nothing for `patience`:
    // then drops it and answers false.
    bool sendAllWithPatience(std::chrono::milliseconds patience);

    struct Shared;

private:
    // Shared with the writing thread, which may outlive the writer: a write into a pipe whose
    // reader has stopped does not return, so the thread ends with the process.
    std::shared_ptr<Shared> shared_;
};

}  // namespace zorkat::windows
