/*
 * Reads a standard input that is not a console on a detached thread and hands its bytes to the
 * console thread. The thread appends each chunk to the shared vector under the mutex, records
 * whether input has ended, and sets the ready event. The console waits on readyEvent() and then
 * calls take(), which removes everything gathered so far together with the end flag.
 */
#include "PipeReader.h"

#include <windows.h>

#include <array>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace zorkat::windows {

struct PipeReader::Shared {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE ready = nullptr;
    std::mutex mutex;
    std::vector<std::uint8_t> bytes;
    bool ended = false;
};

namespace {

void readUntilEnd(const std::shared_ptr<PipeReader::Shared>& shared) {
    std::array<std::uint8_t, 4096> buffer{};
    for (;;) {
        DWORD got = 0;
        const bool ok = ReadFile(shared->input, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != 0;
        // A failed read ends the loop just like end of file, so the thread stops after one last
        // signal.
        const bool end = !ok || got == 0;  // end of file, a closed pipe, or a failed read
        {
            const std::lock_guard lock(shared->mutex);
            // The bytes go in before the flag under the same lock, so take() sees the last bytes
            // and the end together; a read of 0 bytes appends nothing.
            shared->bytes.insert(shared->bytes.end(), buffer.begin(), buffer.begin() + got);
            shared->ended = end;
        }
        // Several signals before one wait count as one, which loses nothing because take() empties
        // the whole vector.
        SetEvent(shared->ready);
        if (end) return;
    }
}

}  // namespace

PipeReader::PipeReader(void* input) : shared_(std::make_shared<Shared>()) {
    shared_->input = input;
    // The event resets itself and starts unsignalled, so a wait that returns uses up the signal.
    shared_->ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (shared_->ready == nullptr) throw std::runtime_error("cannot create the input event");
    std::thread([shared = shared_] { readUntilEnd(shared); }).detach();
}

void* PipeReader::readyEvent() const { return shared_->ready; }

std::vector<std::uint8_t> PipeReader::take(bool& ended) {
    const std::lock_guard lock(shared_->mutex);
    ended = shared_->ended;
    // Leaves the vector empty, so each byte is handed over once.
    return std::exchange(shared_->bytes, {});
}

}  // namespace zorkat::windows
