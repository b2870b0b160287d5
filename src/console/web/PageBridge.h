#pragma once
// The console's side of the page: the calls from the WebAssembly module into the page's script for
// the screen, the keyboard and the end of the run, so the rest of the browser edge is plain C++.
// (The file writer has its own, in FileOutputWeb.cpp.)
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zorkat::web {

// Hands the page's screen the cells that changed (see CellChanges) and the cursor's place
// (column and row from 1).
void showCellsOnPage(std::span<const std::uint8_t> changes, int cursorColumn, int cursorRow);
// Sounds the page's bell.
void ringPageBell();
// Takes the oldest piece of typing the page has queued: the bytes of one input event, which hold
// whole keys (a key's escape sequence never spans two pieces).
std::optional<std::string> takeTyping();
// Suspends the program until the page has typing queued or `timeoutMs` have passed (negative: no
// limit). The page's own event loop runs meanwhile: the module is unwound by Asyncify and resumed
// when the page's promise settles.
void waitForPage(int timeoutMs);
// The program has ended: its exit status and what it would have written to standard output.
void reportEnd(int status, std::string_view stdoutText);

}  // namespace zorkat::web
