#pragma once
#include "ScreenImage.h"

namespace zorkat {

struct Cursor {
    int column = 1;  // 1 to 80
    int row = 1;     // 1 to 25
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// What shows the console's screen. The console calls present() with its complete state before every
// wait for a key and once more before the program ends; a display compares with what it showed
// last, so it needs no finer reports. bell() sounds the bell at that point of the output.
class Display {
public:
    virtual ~Display() = default;
    virtual void present(const ScreenImage& cells, Cursor cursor) = 0;
    virtual void bell() = 0;
};

}  // namespace zorkat
