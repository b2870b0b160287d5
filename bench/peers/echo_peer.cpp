// The least a program can do for a typed key on a raw-mode terminal: read it and echo it back
// (Backspace as "\b \b"). Esc ends it.
#include <unistd.h>

#include <string>

#include "RawMode.h"

int main() {
    const RawMode raw;
    unsigned char key = 0;
    while (::read(STDIN_FILENO, &key, 1) == 1 && key != 27) {
        std::string echo = key == 127 || key == 8 ? std::string("\b \b") : std::string(1, static_cast<char>(key));
        if (::write(STDOUT_FILENO, echo.data(), echo.size()) != static_cast<ssize_t>(echo.size())) break;
    }
    return 0;
}
