#pragma once
// Descriptor housekeeping for the terminal edge.
#include <optional>

namespace zorkat::terminal {

// Opens /dev/null over standard input, output and error where they are closed, so that no
// descriptor the program opens later lands on 0, 1 or 2 and is taken for one of them.
void reserveStandardDescriptors();

// Moves `fd` to the lowest free descriptor above 2, close-on-exec; answers the new one.
int aboveStandardDescriptors(int fd);

// A descriptor for writing to the terminal (or pipe) on `fd` that never blocks, so that a stalled
// reader cannot hold the program: a terminal is opened again as a description of its own, anything
// else has its description set non-blocking until close() sets it back.
class NonBlockingOutput {
public:
    explicit NonBlockingOutput(int fd);
    ~NonBlockingOutput();
    NonBlockingOutput(const NonBlockingOutput&) = delete;
    NonBlockingOutput& operator=(const NonBlockingOutput&) = delete;

    [[nodiscard]] int fd() const { return fd_; }
    // What close() sets back: the file status flags of the descriptor it was made from, when it
    // made that description non-blocking. Empty for a terminal opened again, and for an output
    // that came non-blocking (it is left so). A signal's give-back does the same from this record.
    struct FlagsToRestore {
        int fd;
        int flags;
    };
    [[nodiscard]] std::optional<FlagsToRestore> flagsToRestore() const;
    // Gives the descriptor back as it was found. Safe to call more than once.
    void close();

private:
    int original_;
    int fd_;
    bool ownDescription_ = false;
    int originalFlags_ = -1;
};

}  // namespace zorkat::terminal
