/*
 * Feeds the console keys from a queue that type, press and paste fill, each returning the object
 * so calls chain. waitForKey hands keys out front first and counts each in taken_. It raises the
 * break request once that count reaches the point breakAfter set. ConsoleRig reads characters back
 * from the console's cells.
 */
#include "ScriptedKeys.h"

namespace zorkat::testing {

ScriptedKeys& ScriptedKeys::type(std::string_view text) {
    for (char c : text) queue_.push_back(Key{static_cast<std::uint8_t>(c), 0});
    return *this;
}

ScriptedKeys& ScriptedKeys::press(std::uint8_t character, std::uint8_t scan, KeyMark mark) {
    queue_.push_back(Key{character, scan, mark});
    return *this;
}

ScriptedKeys& ScriptedKeys::paste(std::string_view text) {
    press(0, 0, KeyMark::pasteStart);
    type(text);
    return press(0, 0, KeyMark::pasteEnd);
}

// breakAt_ is an absolute count: with 3 keys already taken, breakAfter(2) raises the break at the
// wait after the fifth key.
void ScriptedKeys::breakAfter(std::size_t keysBefore) { breakAt_ = taken_ + keysBefore; }

std::optional<Key> ScriptedKeys::waitForKey() {
    // The break is checked before the queue, so it is raised even when the script is empty; it
    // fires once, and that wait yields no key.
    if (breakAt_ && taken_ >= *breakAt_) {
        breakAt_.reset();
        breakRequest().raise();
        return std::nullopt;
    }
    if (queue_.empty()) throw ScriptExhausted();
    Key key = queue_.front();
    queue_.pop_front();
    ++taken_;
    return key;
}

std::string ConsoleRig::textAt(int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(console.characterAt(column + i, row)));
    return text;
}

std::string ConsoleRig::rowText(int row) const {
    // Columns count from 1, so the row spans columns 1 to screenColumns.
    std::string text = textAt(1, row, screenColumns);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace zorkat::testing
