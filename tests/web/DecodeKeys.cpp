// Reads byte sequences, one a line in hex ("1b5b41"), and prints for each what the program's key
// decoder makes of it as the page's module reads it (UTF-8, the default quit byte), the whole
// sequence having arrived:
//   key CHARACTER SCAN MARK LENGTH | break LENGTH | discard LENGTH | overlong LENGTH | needMore LENGTH
// tests/web/keys.test.mjs sends it every sequence web/keys.js sends.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "KeyDecoder.h"

namespace {

std::vector<std::uint8_t> bytesOfHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

int main() {
    using zorkat::terminal::DecodedKey;
    const zorkat::terminal::KeyDecoderOptions options{.utf8 = true};
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::uint8_t> bytes = bytesOfHex(line);
        const DecodedKey decoded = zorkat::terminal::decodeKey(bytes, true, options);
        switch (decoded.outcome) {
            case DecodedKey::Outcome::key:
                std::cout << "key " << unsigned{decoded.key.character} << ' ' << unsigned{decoded.key.scan} << ' '
                          << static_cast<unsigned>(decoded.key.mark);
                break;
            case DecodedKey::Outcome::breakKey: std::cout << "break"; break;
            case DecodedKey::Outcome::discard: std::cout << "discard"; break;
            case DecodedKey::Outcome::overlong: std::cout << "overlong"; break;
            case DecodedKey::Outcome::needMore: std::cout << "needMore"; break;
        }
        std::cout << ' ' << decoded.length << '\n';
    }
    return 0;
}
