#pragma once
// How long a writer waits for another's lock on the file it writes in place, on every platform.
#include <chrono>

namespace zorkat {

// A writer of this program holds a file's lock for the few milliseconds its lines take. Whoever
// holds it longer is not such a writer, and is not allowed to keep the program (and a break or
// hang-up) waiting: after this long the file is written without the lock.
inline constexpr std::chrono::seconds lockPatience{2};
// How often the lock is tried again meanwhile.
inline constexpr std::chrono::milliseconds lockRetryInterval{10};

}  // namespace zorkat
