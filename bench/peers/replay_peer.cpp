// Writes the bytes of a recording to the terminal in one go, then waits for one key in raw mode
// and ends: the least any program can do to show the same output.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "RawMode.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const RawMode raw;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return 1;
        done += static_cast<std::size_t>(n);
    }
    unsigned char key = 0;
    return ::read(STDIN_FILENO, &key, 1) == 1 ? 0 : 1;
}
