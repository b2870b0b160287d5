#pragma once
#include "Console.h"

namespace zorkat {

// The whole program on an opened console: the title prompt, the selection menu and its forms, and
// the exit steps after Esc. Returns normally only after Esc (exit status 0); a break or a failed
// operation leaves as a ProgramStop.
void runApplication(Console& console);

}  // namespace zorkat
