#pragma once
// Raw mode on standard input for as long as the object lives, where standard input is a terminal:
// the set-up every peer program shares.
#include <termios.h>
#include <unistd.h>

class RawMode {
public:
    RawMode() : terminal_(::tcgetattr(STDIN_FILENO, &original_) == 0) {
        if (!terminal_) return;
        termios raw = original_;
        ::cfmakeraw(&raw);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    ~RawMode() {
        if (terminal_) ::tcsetattr(STDIN_FILENO, TCSANOW, &original_);
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    termios original_{};
    bool terminal_;
};
