// Drives the interactive program on a real Windows console and reads the console back. It runs in
// the console (under wine: wine's console in a pseudo-terminal), starts the program in the same
// console, types keys into the console's input as key records and reads the active screen buffer
// with ReadConsoleOutputW, as a person would see it. It follows a script of steps, one a line:
//
//   make-directory NAME     makes a directory NAME in the work directory (a file that cannot be made)
//   start [ARGUMENTS]       starts the program with the arguments
//   type TEXT               types the rest of the line, character by character
//   key NAME [COUNT]        Enter, Esc, Space, Up, Down, Backspace or Ctrl-\, COUNT times
//   resize C R              makes the active buffer and its window C x R cells, as a person resizing
//                           the console window would
//   break                   Ctrl-Break, as the key record the keyboard gives (wine's console in a
//                           terminal sends no break event of its own)
//   expect-text TEXT        some row of the screen shows TEXT
//   expect-no-text TEXT     no row shows TEXT now (for a screen that no longer changes)
//   expect-at C R TEXT      TEXT stands at column C of row R (1-based, the buffer's own cells)
//   expect-blank C R        the cell at column C of row R is a blank
//   expect-attribute C R A  the cell at column C of row R has attribute A (hexadecimal)
//   expect-cursor C R       the cursor is visible at column C of row R
//   expect-exit STATUS [S]  the program ends with STATUS, and not sooner than S seconds after its start
//   expect-original         the original buffer is active again, as it was before the start
//
// Every expectation waits until it holds (the program answers keys in its own time, on a machine
// that may be loaded) and fails after a generous limit, writing the screen it saw into the log.
// Usage: console_driver PROGRAM WORK_DIRECTORY SCRIPT LOG; exit status 0 when every step held.
#include <windows.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(60);
constexpr auto pollEvery = std::chrono::milliseconds(40);

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

// What the active screen buffer shows.
struct Screen {
    int columns = 0;
    int rows = 0;
    std::vector<CHAR_INFO> cells;
    COORD cursor{};
    bool cursorVisible = false;
    std::array<COLORREF, 16> palette{};
    bool read = false;

    [[nodiscard]] std::wstring row(int r) const {  // 1-based
        std::wstring text;
        for (int c = 0; c < columns; ++c)
            text += cells[static_cast<std::size_t>((r - 1) * columns + c)].Char.UnicodeChar;
        return text;
    }
    [[nodiscard]] std::string describe() const {
        std::ostringstream out;
        out << "screen " << columns << " x " << rows << ", cursor " << cursor.X + 1 << "," << cursor.Y + 1
            << (cursorVisible ? " shown" : " hidden") << ", palette" << std::hex;
        for (const COLORREF colour : palette) out << " " << colour;
        out << std::dec << "\n";
        for (int r = 1; r <= rows; ++r) out << "|" << narrow(row(r)) << "|\n";
        return out.str();
    }
};

Screen readActiveScreen() {
    Screen screen;
    // Opened anew each time: the name means the buffer that is active at that moment.
    HANDLE buffer = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (buffer == INVALID_HANDLE_VALUE) return screen;
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    CONSOLE_CURSOR_INFO cursor{};
    if (GetConsoleScreenBufferInfoEx(buffer, &info) != 0 && GetConsoleCursorInfo(buffer, &cursor) != 0) {
        screen.columns = info.dwSize.X;
        screen.rows = info.dwSize.Y;
        screen.cells.resize(static_cast<std::size_t>(screen.columns * screen.rows));
        SMALL_RECT area{0, 0, static_cast<SHORT>(screen.columns - 1), static_cast<SHORT>(screen.rows - 1)};
        screen.read = ReadConsoleOutputW(buffer, screen.cells.data(), info.dwSize, COORD{0, 0}, &area) != 0;
        screen.cursor = info.dwCursorPosition;
        screen.cursorVisible = cursor.bVisible != 0;
        std::copy(std::begin(info.ColorTable), std::end(info.ColorTable), screen.palette.begin());
    }
    CloseHandle(buffer);
    return screen;
}

class Driver {
public:
    Driver(std::wstring program, std::wstring workDirectory, std::ofstream& log)
        : program_(std::move(program)), workDirectory_(std::move(workDirectory)), log_(log) {
        input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    }

    bool run(std::istream& script) {
        if (!markOriginalBuffer()) return false;
        std::string line;
        int number = 0;
        while (std::getline(script, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            log_ << "step " << number << ": " << line << std::endl;
            if (!step(line)) {
                log_ << "FAILED at step " << number << ": " << line << "\n"
                     << readActiveScreen().describe() << std::endl;
                if (process_.hProcess != nullptr) TerminateProcess(process_.hProcess, 1);
                return false;
            }
        }
        log_ << "all steps held" << std::endl;
        return true;
    }

private:
    bool markOriginalBuffer() {
        // Something of the shell's own on the original buffer, to know it again afterwards.
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        DWORD written = 0;
        const std::wstring text = L"\r\n" + std::wstring(marker) + L"\r\n";
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        original_ = readActiveScreen();
        if (!original_.read || original_.describe().find(narrow(marker)) == std::string::npos) {
            log_ << "cannot read the console back:\n" << original_.describe() << std::endl;
            return false;
        }
        return true;
    }

    bool step(const std::string& line) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        std::istringstream args(rest);

        if (verb == "start") return start(rest);
        if (verb == "make-directory")
            return CreateDirectoryW((workDirectory_ + L"\\" + wide(rest)).c_str(), nullptr) != 0;
        if (verb == "type") return typeText(wide(rest));
        if (verb == "key") {
            std::string name;
            int count = 1;
            args >> name >> count;
            for (int i = 0; i < count; ++i) {
                if (!pressNamed(name)) return false;
            }
            return true;
        }
        if (verb == "resize") {
            int columns = 0, rows = 0;
            args >> columns >> rows;
            return resizeActive(static_cast<SHORT>(columns), static_cast<SHORT>(rows));
        }
        if (verb == "break") return press(VK_CANCEL, 0x46, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY);
        if (verb == "expect-text") {
            const std::wstring text = wide(rest);
            return waitFor([&](const Screen& s) {
                for (int r = 1; r <= s.rows; ++r) {
                    if (s.row(r).find(text) != std::wstring::npos) return true;
                }
                return false;
            });
        }
        if (verb == "expect-no-text") {
            const Screen screen = readActiveScreen();
            const std::wstring text = wide(rest);
            for (int r = 1; r <= screen.rows; ++r) {
                if (screen.row(r).find(text) != std::wstring::npos) return false;
            }
            return screen.read;
        }
        if (verb == "expect-at") {
            int column = 0, row = 0;
            args >> column >> row;
            std::string text;
            std::getline(args, text);
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            const std::wstring wanted = wide(text);
            return waitFor([&](const Screen& s) {
                return row >= 1 && row <= s.rows && column >= 1 &&
                       s.row(row).compare(static_cast<std::size_t>(column - 1), wanted.size(), wanted) == 0;
            });
        }
        if (verb == "expect-blank") {
            int column = 0, row = 0;
            args >> column >> row;
            return waitFor([&](const Screen& s) {
                return row >= 1 && row <= s.rows && column >= 1 && column <= s.columns &&
                       s.row(row)[static_cast<std::size_t>(column - 1)] == L' ';
            });
        }
        if (verb == "expect-attribute") {
            int column = 0, row = 0;
            unsigned attribute = 0;
            args >> column >> row >> std::hex >> attribute;
            return waitFor([&](const Screen& s) {
                return row >= 1 && row <= s.rows && column >= 1 && column <= s.columns &&
                       s.cells[static_cast<std::size_t>((row - 1) * s.columns + column - 1)].Attributes == attribute;
            });
        }
        if (verb == "expect-cursor") {
            int column = 0, row = 0;
            args >> column >> row;
            return waitFor(
                [&](const Screen& s) { return s.cursorVisible && s.cursor.X == column - 1 && s.cursor.Y == row - 1; });
        }
        if (verb == "expect-exit") {
            DWORD status = 0;
            double notSooner = 0;
            args >> status >> notSooner;
            return expectExit(status, std::chrono::duration<double>(notSooner));
        }
        if (verb == "expect-original") {
            // The same cells, cursor and palette as before the program started.
            return waitFor([&](const Screen& s) {
                return s.cells.size() == original_.cells.size() && s.describe() == original_.describe() &&
                       s.palette == original_.palette &&
                       std::equal(s.cells.begin(), s.cells.end(), original_.cells.begin(),
                                  [](const CHAR_INFO& a, const CHAR_INFO& b) {
                                      return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
                                  });
            });
        }
        log_ << "unknown step" << std::endl;
        return false;
    }

    bool waitFor(const std::function<bool(const Screen&)>& holds) {
        const auto until = Clock::now() + patience;
        for (;;) {
            const Screen screen = readActiveScreen();
            if (screen.read && holds(screen)) return true;
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(pollEvery);
        }
    }

    bool start(const std::string& arguments) {
        std::wstring commandLine = L"\"" + program_ + L"\"";
        if (!arguments.empty()) commandLine += L" " + wide(arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (CreateProcessW(program_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           workDirectory_.c_str(), &startup, &process_) == 0) {
            log_ << "cannot start the program: error " << GetLastError() << std::endl;
            return false;
        }
        startedAt_ = Clock::now();
        return true;
    }

    // A person's resize is one step; the console's interface takes two (buffer, then window, or the
    // other way round), and the program may refit its buffer to the window between them. So the
    // two steps are tried again until the buffer and its window have held the size for a moment.
    static bool resizeActive(SHORT columns, SHORT rows) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (resizeActiveOnce(columns, rows)) {
                Sleep(100);
                if (activeSizeIs(columns, rows)) return true;
            } else {
                Sleep(100);
            }
        }
        return false;
    }

    static bool activeSizeIs(SHORT columns, SHORT rows) {
        HANDLE buffer = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (buffer == INVALID_HANDLE_VALUE) return false;
        CONSOLE_SCREEN_BUFFER_INFO info{};
        const bool read = GetConsoleScreenBufferInfo(buffer, &info) != 0;
        CloseHandle(buffer);
        return read && info.dwSize.X == columns && info.dwSize.Y == rows && info.srWindow.Left == 0 &&
               info.srWindow.Top == 0 && info.srWindow.Right == columns - 1 && info.srWindow.Bottom == rows - 1;
    }

    static bool resizeActiveOnce(SHORT columns, SHORT rows) {
        HANDLE buffer = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (buffer == INVALID_HANDLE_VALUE) return false;
        // The window never exceeds the buffer: shrink the window first, grow the buffer first.
        const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(buffer, &info);
        bool done = false;
        if (columns <= info.dwSize.X && rows <= info.dwSize.Y) {
            done = SetConsoleWindowInfo(buffer, TRUE, &window) != 0 &&
                   SetConsoleScreenBufferSize(buffer, COORD{columns, rows}) != 0;
        } else {
            done = SetConsoleScreenBufferSize(buffer, COORD{columns, rows}) != 0 &&
                   SetConsoleWindowInfo(buffer, TRUE, &window) != 0;
        }
        CloseHandle(buffer);
        return done;
    }

    bool expectExit(DWORD wanted, std::chrono::duration<double> notSooner) {
        if (process_.hProcess == nullptr) return false;
        const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(patience).count();
        if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit)) != WAIT_OBJECT_0) {
            log_ << "the program did not end" << std::endl;
            return false;
        }
        const std::chrono::duration<double> ran = Clock::now() - startedAt_;
        if (ran < notSooner) {
            log_ << "the program ended after " << ran.count() << " s" << std::endl;
            return false;
        }
        DWORD status = 0;
        GetExitCodeProcess(process_.hProcess, &status);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        process_ = {};
        if (status != wanted) log_ << "exit status " << status << ", wanted " << wanted << std::endl;
        return status == wanted;
    }

    // One key record, going down or up.
    static INPUT_RECORD keyRecord(WORD virtualKey, WORD scanCode, wchar_t character, DWORD controls, bool down) {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        key.bKeyDown = down ? TRUE : FALSE;
        key.wRepeatCount = 1;
        key.wVirtualKeyCode = virtualKey;
        key.wVirtualScanCode = scanCode;
        key.uChar.UnicodeChar = character;
        key.dwControlKeyState = controls;
        return record;
    }

    // One key press and its release, as the console delivers them from a keyboard.
    bool press(WORD virtualKey, WORD scanCode, wchar_t character, DWORD controls = 0) {
        std::array<INPUT_RECORD, 2> records{keyRecord(virtualKey, scanCode, character, controls, true),
                                            keyRecord(virtualKey, scanCode, character, controls, false)};
        DWORD written = 0;
        return WriteConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &written) != 0 &&
               written == records.size();
    }

    // One record alone: a modifier going down or up.
    bool pressOnly(WORD virtualKey, WORD scanCode, wchar_t character, DWORD controls, bool down) {
        INPUT_RECORD record = keyRecord(virtualKey, scanCode, character, controls, down);
        DWORD written = 0;
        return WriteConsoleInputW(input_, &record, 1, &written) != 0 && written == 1;
    }

    bool pressNamed(const std::string& name) {
        if (name == "Enter") return press(VK_RETURN, 0x1C, L'\r');
        if (name == "Esc") return press(VK_ESCAPE, 0x01, L'\x1b');
        if (name == "Space") return press(VK_SPACE, 0x39, L' ');
        if (name == "Backspace") return press(VK_BACK, 0x0E, L'\b');
        if (name == "Up") return press(VK_UP, 0x48, 0, ENHANCED_KEY);
        if (name == "Down") return press(VK_DOWN, 0x50, 0, ENHANCED_KEY);
        if (name == "Ctrl-\\") {  // the records wine's console makes of the byte 0x1C, Ctrl held around them
            return pressOnly(VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED, true) &&
                   press(VK_OEM_5, 0x2B, L'\x1c', LEFT_CTRL_PRESSED) && pressOnly(VK_CONTROL, 0x1D, 0, 0, false);
        }
        log_ << "unknown key " << name << std::endl;
        return false;
    }

    bool typeText(const std::wstring& text) {
        for (const wchar_t character : text) {
            const SHORT layout = VkKeyScanW(character);
            const WORD virtualKey = layout == -1 ? 0 : static_cast<WORD>(layout & 0xFF);
            const DWORD controls = layout != -1 && (layout & 0x100) != 0 ? SHIFT_PRESSED : 0;
            const WORD scanCode = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
            if (!press(virtualKey, scanCode, character, controls)) return false;
        }
        return true;
    }

    static constexpr const wchar_t* marker = L"The shell's own buffer, before the program.";

    std::wstring program_;
    std::wstring workDirectory_;
    std::ofstream& log_;
    HANDLE input_ = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION process_{};
    Clock::time_point startedAt_{};
    Screen original_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: console_driver PROGRAM WORK_DIRECTORY SCRIPT LOG\n", stderr);
        return 2;
    }
    std::ofstream log(argv[4], std::ios::binary);
    std::ifstream script(argv[3], std::ios::binary);
    if (!log || !script) return 2;
    Driver driver(wide(argv[1]), wide(argv[2]), log);
    return driver.run(script) ? 0 : 1;
}
