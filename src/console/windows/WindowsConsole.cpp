#include "WindowsConsole.h"

#include <windows.h>

#include <algorithm>
#include <array>

#include "KeyRecord.h"
#include "ScreenModes.h"

namespace zorkat::windows {

namespace {

using terminal::giveBackWithPasteMarks;
using terminal::takeOverWithPasteMarks;

terminal::KeyDecoderOptions pipeKeyOptions(terminal::Charset charset) {
    terminal::KeyDecoderOptions options;
    options.utf8 = charset == terminal::Charset::utf8;
    return options;
}

KeyRecord fieldsOf(const KEY_EVENT_RECORD& record) {
    KeyRecord key;
    key.keyDown = record.bKeyDown != 0;
    key.virtualKey = record.wVirtualKeyCode;
    key.scanCode = record.wVirtualScanCode;
    key.character = static_cast<char16_t>(record.uChar.UnicodeChar);
    key.controlKeys = record.dwControlKeyState;
    return key;
}

}  // namespace

WindowsConsole::WindowsConsole(terminal::Charset streamCharset)
    // The core takes keys from console key records and from the bytes of a pipe alike.
    : EdgeConsole(pipeKeyOptions(streamCharset)),
      input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      guard_(input_, output_, giveBackWithPasteMarks, breakRequest()) {
    if (!guard_.inputIsConsole()) pipe_.emplace(input_);
    if (guard_.screenBuffer() != nullptr) {
        screen_.emplace(guard_.screenBuffer());
        core().setWindow(screen_->window());
    } else {
        // Whatever reads the stream sees an 80 x 25 terminal; the exact VGA palette in 24-bit
        // colour looks the same whatever colour scheme it has.
        sequences_.emplace(terminal::RenderStyle{streamCharset, terminal::ColourDepth::trueColour},
                           terminal::TerminalSize{});
        sequences_->forgetScreen();
        // The take-over a POSIX pipe gets, bracketed paste included: a terminal at the other end
        // marks what is pasted, and the key decoder reads the marks.
        stream_.emplace(output_);
        write(takeOverWithPasteMarks);
    }
}

WindowsConsole::~WindowsConsole() { close(); }  // here: the base cannot reach the edge's half

void WindowsConsole::endingWith(int exitStatus) { guard_.ending(exitStatus); }

void WindowsConsole::writeLastWords(std::string_view lastWords) {
    write(lastWords);
    if (stream_) stream_->sendAllWithPatience(terminal::EdgeCore::outputPatience);
    guard_.ended();
}

void WindowsConsole::giveScreenBack() {
    if (stream_) {  // after whatever the pipe has not taken yet
        write(giveBackWithPasteMarks);
        stream_->sendAllWithPatience(terminal::EdgeCore::outputPatience);
    }
    guard_.restore(stream_.has_value());
    open_ = false;
}

void WindowsConsole::dropQueuedInput() {
    // What the console has queued is read first, so that a window size change in it is not lost.
    if (guard_.inputIsConsole()) {
        DWORD queued = 0;
        if (GetNumberOfConsoleInputEvents(input_, &queued) != 0 && queued > 0) readConsoleRecords();
    }
}

void WindowsConsole::paint(bool blinkShown) {
    if (!open_ || outputBroken_) return;
    if (screen_) {
        if (!screen_->paint(core().frame(), core().cursor(), blinkShown)) outputGone();
    } else {
        write(sequences_->render(core().frame(), core().cursor(), blinkShown));
    }
}

void WindowsConsole::ringBell() {
    if (outputBroken_) return;
    if (screen_) {
        if (!screen_->ringBell()) outputGone();
    } else {
        write("\a");
    }
}

void WindowsConsole::waitFor(std::optional<Clock::time_point> wakeAt) {
    DWORD timeout = INFINITE;
    if (wakeAt) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - Clock::now()).count();
        timeout = static_cast<DWORD>(std::clamp<decltype(wait)>(wait, 0, 1000));
    }
    std::array<HANDLE, 3> handles{guard_.wakeEvent()};
    DWORD watched = 1;
    const bool inputWatched = !inputEnded_;
    if (inputWatched) handles[watched++] = pipe_ ? pipe_->readyEvent() : input_;
    if (stream_ && stream_->waiting()) handles[watched++] = stream_->settledEvent();
    const DWORD result = WaitForMultipleObjects(watched, handles.data(), FALSE, timeout);
    if (result == WAIT_FAILED) {  // nothing left to wait on without spinning
        inputEnded_ = true;
        core().hangUp();
    }
    if (inputWatched && result == WAIT_OBJECT_0 + 1) {
        if (pipe_) {
            readPipe();
        } else {
            readConsoleRecords();
        }
    }
    takeOutputState();
    // The wake event needs nothing more: the control handler has raised the break request.
}

void WindowsConsole::readConsoleRecords() {
    std::array<INPUT_RECORD, 128> records{};
    DWORD count = 0;
    if (ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &count) == 0) {
        inputEnded_ = true;
        core().hangUp();
        return;
    }
    bool resized = false;
    for (DWORD i = 0; i < count; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
        if (record.EventType != KEY_EVENT) continue;  // focus, menu and mouse events mean nothing here
        const RecordKey key = keyOfRecord(fieldsOf(record.Event.KeyEvent));
        if (key.outcome == RecordKey::Outcome::breakKey) breakRequest().raise();
        if (key.outcome != RecordKey::Outcome::key) continue;
        for (WORD repeat = std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); repeat > 0; --repeat) {
            core().receiveKey(key.key, Clock::now());
        }
    }
    if (resized) resize();
}

void WindowsConsole::readPipe() {
    bool ended = false;
    const std::vector<std::uint8_t> bytes = pipe_->take(ended);
    if (!bytes.empty()) core().receive(bytes, Clock::now());
    if (ended) {
        inputEnded_ = true;
        core().hangUp();
    }
}

void WindowsConsole::resize() {
    if (!screen_) return;  // the window of a console that only gives the keys changes nothing
    screen_->refit();
    core().setWindow(screen_->window());
    core().screenForgotten();
}

void WindowsConsole::write(std::string_view bytes) {
    if (stream_) {
        stream_->send(bytes);
        takeOutputState();
        return;
    }
    while (!bytes.empty() && !outputBroken_) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
        if (WriteFile(output_, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
            outputGone();
        } else {
            bytes.remove_prefix(written);
        }
    }
}

void WindowsConsole::takeOutputState() {
    if (!stream_) return;
    if (stream_->broken() && !outputBroken_) outputGone();
    // While the pipe has not taken what went before, the frame presented last waits.
    core().setOutputWaiting(stream_->waiting());
}

void WindowsConsole::outputGone() {
    // The console or the pipe no longer takes output: the keys already typed are used, then the
    // program ends as on a hang-up.
    outputBroken_ = true;
    core().hangUp();
}

}  // namespace zorkat::windows
