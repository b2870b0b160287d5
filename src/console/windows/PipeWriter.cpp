#include "PipeWriter.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace zorkat::windows {

struct PipeWriter::Shared {
    HANDLE output = INVALID_HANDLE_VALUE;
    HANDLE settled = nullptr;
    std::mutex mutex;
    std::condition_variable queued;
    std::string backlog;
    bool writing = false;        // the thread holds bytes taken from the backlog
    std::uint64_t drops = 0;     // counts the give-ups: bytes taken before one are not written on
    Clock::time_point progress;  // the last write, or the send into an empty backlog
    bool broken = false;

    [[nodiscard]] bool waiting() const { return !broken && (writing || !backlog.empty()); }
};

namespace {

// Small pieces, so that a slow reader shows its progress and a give-up drops the rest soon.
constexpr std::size_t piece = 4096;

void writeUntilEnd(const std::shared_ptr<PipeWriter::Shared>& shared) {
    for (;;) {
        std::string bytes;
        std::uint64_t drops = 0;
        {
            std::unique_lock lock(shared->mutex);
            shared->queued.wait(lock, [&] { return !shared->backlog.empty(); });
            bytes.swap(shared->backlog);
            shared->writing = true;
            drops = shared->drops;
        }
        std::string_view rest = bytes;
        bool failed = false;
        while (!rest.empty()) {
            DWORD written = 0;
            const auto size = static_cast<DWORD>(std::min(rest.size(), piece));
            if (WriteFile(shared->output, rest.data(), size, &written, nullptr) == 0 || written == 0) {
                failed = true;
                break;
            }
            rest.remove_prefix(written);
            const std::lock_guard lock(shared->mutex);
            shared->progress = PipeWriter::Clock::now();
            if (shared->drops != drops) break;  // given up on while this piece hung: the rest goes
        }
        {
            const std::lock_guard lock(shared->mutex);
            shared->writing = false;
            if (failed) {
                shared->broken = true;
                shared->backlog.clear();
            }
            if (!shared->waiting()) SetEvent(shared->settled);
        }
        if (failed) return;
    }
}

}  // namespace

PipeWriter::PipeWriter(void* output) : shared_(std::make_shared<Shared>()) {
    shared_->output = output;
    shared_->settled = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (shared_->settled == nullptr) throw std::runtime_error("cannot create the output event");
    std::thread([shared = shared_] { writeUntilEnd(shared); }).detach();
}

void PipeWriter::send(std::string_view bytes) {
    if (bytes.empty()) return;
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->broken) return;
        if (!shared_->waiting()) {
            shared_->progress = Clock::now();
            ResetEvent(shared_->settled);  // a settling before these bytes says nothing about them
        }
        shared_->backlog.append(bytes);
    }
    shared_->queued.notify_one();
    WaitForSingleObject(shared_->settled, static_cast<DWORD>(briefWait.count()));
}

bool PipeWriter::waiting() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->waiting();
}

bool PipeWriter::broken() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->broken;
}

void* PipeWriter::settledEvent() const { return shared_->settled; }

bool PipeWriter::sendAllWithPatience(std::chrono::milliseconds patience) {
    for (;;) {
        Clock::time_point progress;
        {
            const std::lock_guard lock(shared_->mutex);
            if (!shared_->waiting()) return !shared_->broken;
            progress = shared_->progress;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(progress + patience - Clock::now());
        if (left <= std::chrono::milliseconds{0}) break;
        WaitForSingleObject(shared_->settled, static_cast<DWORD>(left.count()));
    }
    // A reader that takes nothing: given up. What is queued goes, and so does the rest of the bytes
    // the thread holds once its hanging write returns.
    const std::lock_guard lock(shared_->mutex);
    shared_->backlog.clear();
    ++shared_->drops;
    shared_->progress = Clock::now();  // what is sent next gets the same patience
    return false;
}

}  // namespace zorkat::windows
