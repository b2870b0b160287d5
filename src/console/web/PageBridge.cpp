#include "PageBridge.h"

#include <emscripten.h>

#include <cstdint>

// The page hands the module an object `page` (see web/app.js) with the functions used below.
// Byte arguments are read (or copied) by the page before the call returns.

// clang-format off
EM_JS(void, zorkat_show_cells, (const std::uint8_t* changes, std::size_t length, int column, int row), {
    Module.page.showCells(HEAPU8.subarray(changes, changes + length), column, row);
});
EM_JS(void, zorkat_bell, (), {
    Module.page.bell();
});
EM_JS(int, zorkat_typing_length, (), {
    return Module.page.typingLength();
});
EM_JS(void, zorkat_take_typing, (char* into), {
    HEAPU8.set(Module.page.takeTyping(), into);
});
EM_ASYNC_JS(void, zorkat_wait, (int timeoutMs), {
    await Module.page.waitForTyping(timeoutMs);
});
EM_JS(void, zorkat_report_end, (int status, const char* text, std::size_t length), {
    Module.page.ended(status, HEAPU8.slice(text, text + length));
});
// clang-format on

namespace zorkat::web {

void showCellsOnPage(std::span<const std::uint8_t> changes, int cursorColumn, int cursorRow) {
    zorkat_show_cells(changes.data(), changes.size(), cursorColumn, cursorRow);
}

void ringPageBell() { zorkat_bell(); }

std::optional<std::string> takeTyping() {
    const int length = zorkat_typing_length();
    if (length < 0) return std::nullopt;
    std::string typing(static_cast<std::size_t>(length), '\0');
    zorkat_take_typing(typing.data());
    return typing;
}

void waitForPage(int timeoutMs) { zorkat_wait(timeoutMs); }

void reportEnd(int status, std::string_view stdoutText) {
    zorkat_report_end(status, stdoutText.data(), stdoutText.size());
}

}  // namespace zorkat::web
