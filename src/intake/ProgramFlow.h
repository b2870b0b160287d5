#pragma once
#include <filesystem>
#include <optional>

#include "Console.h"

namespace zorkat {

// The whole program on an opened console: the title prompt, the selection menu and its forms, and
// the exit steps after Esc. Returns normally only after Esc (exit status 0); a break or a failed
// operation leaves as a ProgramStop. With an archive directory each written file is also kept there.
void runApplication(Console& console, std::optional<std::filesystem::path> archive = std::nullopt);

}  // namespace zorkat
