#pragma once
// Standard input that is not a console (a pipe or a file) cannot be waited on together with an
// event, so a thread of its own reads it and signals an event whenever bytes or the end arrived.
#include <cstdint>
#include <memory>
#include <vector>

namespace zorkat::windows {

class PipeReader {
public:
    explicit PipeReader(void* input);

    // Signalled when bytes or the end of input are waiting.
    [[nodiscard]] void* readyEvent() const;
    // The bytes read since the last call; `ended` tells whether the input has ended after them.
    std::vector<std::uint8_t> take(bool& ended);

    struct Shared;

private:
    // Shared with the reading thread, which may outlive the reader: a blocking read on a pipe
    // whose writer is still there cannot be interrupted, so the thread ends with the process.
    std::shared_ptr<Shared> shared_;
};

}  // namespace zorkat::windows
