#pragma once
// The program's confinement once it is set up (Linux): afterwards it can write files only in the
// working directory and the archive directory, read none, start no program, open no socket and
// make only the system calls its own work needs. Elsewhere, and in builds that leave it out
// (sanitizers), nothing happens and the program runs as before.
#include <optional>
#include <string>

namespace zorkat {

// Where the program may still create, replace and remove files.
struct ConfinedPlaces {
    std::optional<std::string> archiveDirectory;
};

// What was put in place; each layer on its own, as far as the kernel offers it.
struct ConfinementApplied {
    int landlockAbi = 0;  // 0: no file-system fence (the kernel has no Landlock)
    bool systemCallFilter = false;
    bool noNewPrivileges = false;
};

// Confines the process from now on. Call once, after every file the program reads (the locale,
// the time zone, character set tables) has been read and the terminal taken over.
ConfinementApplied confineAfterSetUp(const ConfinedPlaces& places);

// One line for --version: whether this build and this kernel confine the program, and how far;
// empty where confinement is not a thing (other systems).
std::string confinementSupportLine();

}  // namespace zorkat
