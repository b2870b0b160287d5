#pragma once
// What the page's screen needs to catch up with a frame: the cells that differ from the frame it
// was given last, four bytes each (cell index low, high, glyph, attribute), and where the cursor
// is. The page paints those cells and nothing else; blinking is the page's own (the attribute says
// which cells blink). Pure, so it is tested like the rest of the console.
#include <cstdint>
#include <optional>
#include <vector>

#include "Display.h"
#include "ScreenImage.h"

namespace zorkat::web {

class CellChanges {
public:
    static constexpr std::size_t bytesPerChange = 4;

    // The changes from the frame handed over last (every cell the first time) to `cells`, and
    // remembers `cells` as handed over.
    std::vector<std::uint8_t> handOver(const ScreenImage& cells);
    // The page lost what it showed (e.g. it was reloaded into a new screen): hand over all again.
    void forget() { shown_.reset(); }

private:
    std::optional<ScreenImage> shown_;
};

}  // namespace zorkat::web
