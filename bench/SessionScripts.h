#pragma once
// The scripted sessions the benchmarks replay, each key both as the console's key (for runs in
// this process) and as the bytes a terminal sends for it (for runs of the real program in a pty).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Key.h"
#include "ScreenImage.h"
#include "ScriptedKeys.h"

namespace zorkat::bench {

class KeyScript {
public:
    KeyScript& type(std::string_view text);  // Enter as '\r'
    KeyScript& line(std::string_view text) { return type(text).type("\r"); }
    KeyScript& down();
    KeyScript& up();
    KeyScript& escape();

    [[nodiscard]] const std::vector<Key>& keys() const { return keys_; }
    [[nodiscard]] const std::string& terminalBytes() const { return bytes_; }

private:
    std::vector<Key> keys_;
    std::string bytes_;
};

// Title, menu moves and tags, a full Ansi form with one correction and one notes correction, its
// confirmation, a full Cour form, Esc: the session whose bytes on the wire are counted.
KeyScript wireSession();
// Every kind, long answers and a correction in each: several thousand keys, pasted at once.
KeyScript pasteSession();

using Frame = testing::RecordingDisplay::Frame;

struct RecordedRun {
    std::vector<Frame> frames;  // one per present(), in order
    int bells = 0;
    std::vector<std::pair<std::string, std::string>> files;  // what the run wrote, by name
};

// Runs the whole program flow in this process on the script's keys, in a scratch directory.
// Throws when the flow waits for a key after the script ran out, or ends other than by Esc.
RecordedRun recordRun(const KeyScript& script);

}  // namespace zorkat::bench
