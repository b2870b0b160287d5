/*
 * Reads a whole file in binary mode, so CR LF pairs and all other bytes arrive unchanged.
 */
#include "FileContents.h"

#include <fstream>
#include <iterator>

namespace zorkat::testing {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zorkat::testing
