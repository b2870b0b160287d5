/*
 * Gives each test a new, randomly named directory under the system's temporary directory and
 * removes it with its contents when the object ends, restoring owner rights on every directory
 * below it first so removal can enter them. CurrentDirectory switches the working directory and
 * switches back at its end.
 */
#include "ScratchDirectory.h"

#include <random>
#include <stdexcept>
#include <string>

namespace zorkat::testing {

namespace {

// mkdtemp's way, which Windows lacks: random names until one is new.
std::filesystem::path freshDirectory(std::string_view tag) {
    std::random_device random;
    // Up to 100 random names; create_directory returns false when the name exists and throws on
    // other errors.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            std::filesystem::temp_directory_path() / ("zorkat-" + std::string(tag) + "-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) return candidate;
    }
    throw std::runtime_error("cannot create a scratch directory in " + std::filesystem::temp_directory_path().string());
}

// Gives the owner every right on each directory below `directory`, so all of it can be removed.
void allowRemoval(const std::filesystem::path& directory) {
    std::error_code ignored;
    // Owner rights are added, not set, and errors ignored, so one unreadable entry does not stop
    // the cleanup; symlinked directories are not followed, so nothing outside the tree changes.
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) allowRemoval(entry.path());
    }
}

}  // namespace

ScratchDirectory::ScratchDirectory(std::string_view tag) : path(freshDirectory(tag)) {}

ScratchDirectory::~ScratchDirectory() {
    allowRemoval(path);
    std::error_code ignored;
    // The error-code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path, ignored);
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& directory)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
}

CurrentDirectory::~CurrentDirectory() {
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace zorkat::testing
