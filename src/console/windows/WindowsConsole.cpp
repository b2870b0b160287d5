#include "WindowsConsole.h"

#include <windows.h>

#include <algorithm>
#include <array>

#include "KeyRecord.h"
#include "ScreenModes.h"

namespace zorkat::windows {

namespace {

using terminal::giveBackSequence;
using terminal::takeOverSequence;

// Both consoles of Windows 10 and later take 24-bit colour; the exact VGA palette then looks the
// same whatever colour scheme the console has.
constexpr terminal::RenderStyle windowsStyle{terminal::Charset::utf8, terminal::ColourDepth::trueColour};

terminal::KeyDecoderOptions pipeKeyOptions() {
    terminal::KeyDecoderOptions options;
    options.utf8 = true;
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

WindowsConsole::WindowsConsole()
    : input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      guard_(input_, output_, takeOverSequence, giveBackSequence, breakRequest()),
      renderer_(windowsStyle, querySize()),
      pipeKeys_(pipeKeyOptions()) {
    if (!guard_.inputIsConsole()) pipe_.emplace(input_);
    if (guard_.screenBuffer() != nullptr) {
        const WindowCells window = fitBufferToWindow(guard_.screenBuffer());
        cells_.emplace(BufferSize{window.columns, window.rows});
    }
    renderer_.forgetScreen();
}

WindowsConsole::~WindowsConsole() { finish(0); }

void WindowsConsole::finish(int /*exitStatus*/) {
    if (!open_) return;
    // The last frame goes out first ("^C" after a break), unless it is blank: giving the console
    // back erases the screen anyway.
    if (renderer_.hasUnsentFrame() && !renderer_.frameIsBlank()) repaint();
    guard_.restore();
    open_ = false;
}

std::optional<Key> WindowsConsole::waitForKey() {
    for (;;) {
        if (breakRequest().isRaised()) return std::nullopt;
        if (auto key = takeQueuedKey()) return key;
        if (inputEnded_) {
            pipeKeys_.endBurst();
            if (auto key = pipeKeys_.takeKey()) return key;
            breakRequest().raise();  // the input is gone: end as a break would
            return std::nullopt;
        }
        // Keys typed ahead are taken without showing the frames between them.
        if (renderer_.hasUnsentFrame()) repaint();
        waitForEvent();
    }
}

std::optional<Key> WindowsConsole::takeQueuedKey() {
    if (!recordKeys_.empty()) {
        const Key key = recordKeys_.front();
        recordKeys_.pop_front();
        return key;
    }
    return pipeKeys_.takeKey();
}

void WindowsConsole::discardQueuedKeys() {
    // What the console has queued is read first, so that a window size change in it is not lost.
    if (guard_.inputIsConsole()) {
        DWORD queued = 0;
        if (GetNumberOfConsoleInputEvents(input_, &queued) != 0 && queued > 0) readConsoleRecords();
    }
    recordKeys_.clear();
    pipeKeys_.discardAll();
}

void WindowsConsole::present(const ScreenImage& cells, Cursor cursor) {
    renderer_.setFrame(cells, cursor);  // sent before the next wait for a key, or at the end
    frame_ = cells;
    cursor_ = cursor;
}

void WindowsConsole::bell() {
    if (renderer_.hasUnsentFrame()) repaint();  // what was written before the bell shows first
    if (cells_) {
        DWORD written = 0;
        WriteConsoleW(guard_.screenBuffer(), L"\a", 1, &written, nullptr);
        return;
    }
    write("\a");
}

void WindowsConsole::repaint() {
    if (!open_) return;
    const bool blinkShown = blink_.shownAt(Clock::now());
    const std::string bytes = renderer_.render(blinkShown);
    if (cells_) {
        writeCells(cells_->paint(frame_, cursor_, blinkShown));
    } else {
        write(bytes);
    }
}

void WindowsConsole::writeCells(const CellPaint& paint) {
    HANDLE buffer = guard_.screenBuffer();
    std::vector<CHAR_INFO> row;
    for (const CellRun& run : paint.runs) {
        if (outputBroken_) return;
        row.resize(run.cells.size());
        for (std::size_t i = 0; i < run.cells.size(); ++i) {
            row[i].Char.UnicodeChar = static_cast<WCHAR>(run.cells[i].character);
            row[i].Attributes = run.cells[i].attributes;
        }
        const SHORT top = static_cast<SHORT>(run.row);
        const SHORT left = static_cast<SHORT>(run.column);
        SMALL_RECT area{left, top, static_cast<SHORT>(left + static_cast<SHORT>(row.size()) - 1), top};
        if (WriteConsoleOutputW(buffer, row.data(), COORD{static_cast<SHORT>(row.size()), 1}, COORD{0, 0}, &area) == 0) {
            outputBroken_ = true;  // the console is gone; the input side will notice too
        }
    }
    if (paint.cursor) SetConsoleCursorPosition(buffer, COORD{static_cast<SHORT>(paint.cursor->column), static_cast<SHORT>(paint.cursor->row)});
    if (paint.cursor.has_value() != cursorShown_) {
        CONSOLE_CURSOR_INFO info{};
        GetConsoleCursorInfo(buffer, &info);
        info.bVisible = paint.cursor ? TRUE : FALSE;
        SetConsoleCursorInfo(buffer, &info);
        cursorShown_ = paint.cursor.has_value();
    }
}

unsigned long WindowsConsole::waitTimeoutAt(Clock::time_point now) const {
    std::optional<Clock::time_point> deadline;
    auto consider = [&deadline](Clock::time_point t) { deadline = deadline ? std::min(*deadline, t) : t; };
    if (pipeKeys_.hasUnfinishedSequence()) consider(lastInputAt_ + escapeDelay);
    if (renderer_.hasBlinkingGlyph() && !renderer_.tooSmall()) {
        consider(now + blink_.untilNextChange(now));
    }
    if (!deadline) return INFINITE;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
    return static_cast<unsigned long>(std::clamp<decltype(wait)>(wait, 0, 1000));
}

void WindowsConsole::waitForEvent() {
    std::array<HANDLE, 2> handles{guard_.wakeEvent(), pipe_ ? pipe_->readyEvent() : input_};
    const DWORD watched = inputEnded_ ? 1 : 2;
    const DWORD result = WaitForMultipleObjects(watched, handles.data(), FALSE, waitTimeoutAt(Clock::now()));
    if (result == WAIT_FAILED) inputEnded_ = true;  // nothing left to wait on without spinning
    if (watched == 2 && result == WAIT_OBJECT_0 + 1) {
        if (pipe_) {
            readPipe();
        } else {
            readConsoleRecords();
        }
    }
    // The wake event needs nothing more: the control handler has raised the break request.

    if (pipeKeys_.hasUnfinishedSequence() && Clock::now() - lastInputAt_ >= escapeDelay) pipeKeys_.endBurst();
    // A new blink phase is shown at once; a key alone changes nothing until the console presents.
    if (renderer_.hasBlinkingGlyph() && blink_.shownAt(Clock::now()) != renderer_.renderedBlinkShown()) repaint();
}

void WindowsConsole::readConsoleRecords() {
    std::array<INPUT_RECORD, 128> records{};
    DWORD count = 0;
    if (ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &count) == 0) {
        inputEnded_ = true;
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
            recordKeys_.push_back(key.key);
        }
    }
    if (resized) resize();
}

void WindowsConsole::readPipe() {
    bool ended = false;
    const std::vector<std::uint8_t> bytes = pipe_->take(ended);
    if (!bytes.empty()) {
        pipeKeys_.receive(bytes);
        lastInputAt_ = Clock::now();
        if (pipeKeys_.takeBreak()) breakRequest().raise();
    }
    if (ended) inputEnded_ = true;
}

void WindowsConsole::resize() {
    if (cells_) {
        const WindowCells window = fitBufferToWindow(guard_.screenBuffer());
        cells_->resize(BufferSize{window.columns, window.rows});
    }
    renderer_.resize(querySize());
    repaint();
}

terminal::TerminalSize WindowsConsole::querySize() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (guard_.outputIsConsole() && GetConsoleScreenBufferInfo(output_, &info) != 0) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        if (columns > 0 && rows > 0) return {columns, rows};
    }
    return {};
}

void WindowsConsole::write(std::string_view bytes) {
    while (!bytes.empty() && !outputBroken_) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
        if (WriteFile(output_, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
            outputBroken_ = true;  // the console or the pipe is gone; the input side will notice too
        } else {
            bytes.remove_prefix(written);
        }
    }
}

}  // namespace zorkat::windows
