// The picture compiler on arbitrary (mostly mutated) picture sources. Checked: a source compiles,
// or is rejected with a PictureError whose message names the picture and the place, a row and a
// column of the picture (both from 1) or a line of the source; nothing else escapes and nothing
// crashes. A compiled picture then goes through the built-in pictures' check the same way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "PictureSource.h"

namespace {

using zorkat::fuzz::check;

constexpr std::string_view pictureName = "Fuzzed";

// Reads a positive number at the start of `text`, and steps past it.
bool readPositive(std::string_view& text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    const bool positive = digits > 0 && digits < 10 && std::stol(std::string(text.substr(0, digits))) >= 1;
    text.remove_prefix(digits);
    return positive;
}

bool consume(std::string_view& text, std::string_view expected) {
    if (!text.starts_with(expected)) return false;
    text.remove_prefix(expected.size());
    return true;
}

// "picture NAME, row R, column C: what" or "picture NAME, source line L: what".
bool namesThePlace(std::string_view message) {
    if (!consume(message, "picture ") || !consume(message, pictureName) || !consume(message, ", ")) return false;
    if (consume(message, "source line ")) return readPositive(message) && consume(message, ": ") && !message.empty();
    return consume(message, "row ") && readPositive(message) && consume(message, ", column ") &&
           readPositive(message) && consume(message, ": ") && !message.empty();
}

template <typename Step>
void expectCompileOrPlacedError(Step step) {
    try {
        step();
    } catch (const zorkat::pictures::PictureError& error) {
        if (!namesThePlace(error.what())) std::fprintf(stderr, "message: %s\n", error.what());
        check(namesThePlace(error.what()), "a rejection names the picture, row and column");
    } catch (const std::exception& other) {
        std::fprintf(stderr, "escaped: %s\n", other.what());
        check(false, "only a PictureError leaves the compiler");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    expectCompileOrPlacedError([&] {
        const zorkat::ScreenImage image = zorkat::pictures::compilePicture(pictureName, source);
        zorkat::pictures::checkPicture(pictureName, image);
    });
    return 0;
}
