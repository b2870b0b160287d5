// The file writer in a web page, which has no file system to write to: the bytes are collected,
// and the closed file is handed to the page, which offers it to the candidate as a download under
// its name and lists it until the page is closed.
#include <emscripten.h>

#include <new>

#include "FileOutput.h"
#include "ProgramStop.h"

// clang-format off
EM_JS(void, zorkat_offer_file, (const char* name, std::size_t nameLength, const char* bytes, std::size_t length), {
    Module.page.offerFile(UTF8ToString(name, nameLength), HEAPU8.slice(bytes, bytes + length));
});
// clang-format on

namespace zorkat {

namespace {

struct PendingFile {
    std::string name;
    std::string bytes;
};

PendingFile* pendingFile(std::intptr_t handle) { return reinterpret_cast<PendingFile*>(handle); }

}  // namespace

// A file whose writing failed is dropped: the page never sees half a file.
FileOutput::~FileOutput() {
    if (handle_ != -1) delete pendingFile(handle_);
}

// The page's memory is the only thing that can run out: that is the browser's full disk.
std::uint8_t FileOutput::create(const std::string& name) {
    try {
        handle_ = reinterpret_cast<std::intptr_t>(new PendingFile{name, {}});
        finish_ = Finish::inPlace;  // the page takes the whole file at once: never torn
    } catch (const std::bad_alloc&) {
        return errorNumber::diskFull;
    }
    return 0;
}

// The page keeps no directories: nothing asks for an archive there (the page has no command line),
// and asked anyway, a copy fails as a missing path would.
std::uint8_t FileOutput::createNew(const std::filesystem::path&, NameForAttempt) { return errorNumber::pathNotFound; }

std::uint8_t FileOutput::makePrivateDirectory(const std::filesystem::path&) { return errorNumber::pathNotFound; }

std::uint8_t FileOutput::write(std::string_view bytes) {
    try {
        pendingFile(handle_)->bytes += bytes;
    } catch (const std::bad_alloc&) {
        return errorNumber::diskFull;
    }
    return 0;
}

// What the browser then does with the download (saves it, asks, or is refused by the candidate)
// is not told to the page; the file stays listed there to be downloaded again.
std::uint8_t FileOutput::close() {
    PendingFile* file = pendingFile(handle_);
    handle_ = -1;
    zorkat_offer_file(file->name.data(), file->name.size(), file->bytes.data(), file->bytes.size());
    delete file;
    return 0;
}

}  // namespace zorkat
