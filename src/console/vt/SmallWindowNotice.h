#pragma once
// What a window too small for the 80 x 25 screen shows instead, the same on every edge: two lines
// centred in it, cut to its width, as many as fit.
#include <algorithm>
#include <string>
#include <vector>

namespace zorkat::terminal {

struct NoticeLine {
    int column = 1;  // 1-based, in the window
    int row = 1;
    std::string text;
};

inline std::vector<NoticeLine> smallWindowNotice(int columns, int rows) {
    const std::string lines[] = {
        "Please make this window at least 80 x 25.",
        "It is " + std::to_string(columns) + " x " + std::to_string(rows) + " now.",
    };
    std::vector<NoticeLine> notice;
    const int shownLines = std::clamp(rows, 0, 2);
    const int top = (rows - shownLines) / 2 + 1;
    for (int i = 0; i < shownLines; ++i) {
        std::string text = lines[i].substr(0, static_cast<std::size_t>(std::max(0, columns)));
        const int column = (columns - static_cast<int>(text.size())) / 2 + 1;
        notice.push_back(NoticeLine{column, top + i, std::move(text)});
    }
    return notice;
}

}  // namespace zorkat::terminal
