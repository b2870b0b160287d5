// The file-system fence: Landlock, best effort across its ABI versions. Every right the running
// kernel knows is handled (so denied), and only those the file writer needs are given back,
// beneath the working directory and the archive.
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "ConfinementLayers.h"

namespace zorkat::confinement {

namespace {

// The kernel's ruleset attributes as of ABI 6. The system headers may be older than the kernel
// (Debian 12's know ABI 1 to 3), and the kernel takes a larger structure as long as the fields it
// does not know are zero, so only those of the running ABI are filled in.
struct RulesetAttributes {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;  // ABI 4
    std::uint64_t scoped = 0;            // ABI 6
};

namespace access {
constexpr std::uint64_t bit(int n) { return std::uint64_t{1} << n; }
constexpr std::uint64_t writeFile = bit(1);
constexpr std::uint64_t removeFile = bit(5);
constexpr std::uint64_t makeRegular = bit(8);
constexpr std::uint64_t allOfAbi1 = bit(13) - 1;              // execute, read, write, make and remove anything
constexpr std::uint64_t refer = bit(13);                      // ABI 2: link or rename across directories
constexpr std::uint64_t truncate = bit(14);                   // ABI 3
constexpr std::uint64_t ioctlDevice = bit(15);                // ABI 5
constexpr std::uint64_t tcpBindAndConnect = bit(0) | bit(1);  // ABI 4
constexpr std::uint64_t scopeAbstractSocketsAndSignals = bit(0) | bit(1);  // ABI 6
}  // namespace access

std::uint64_t fileRightsKnownTo(int abi) {
    std::uint64_t rights = access::allOfAbi1;
    if (abi >= 2) rights |= access::refer;
    if (abi >= 3) rights |= access::truncate;
    if (abi >= 5) rights |= access::ioctlDevice;
    return rights;
}

// What the file writer does in its directories: open an existing file to write it (in place, a
// device or FIFO included), create a temporary file, rename it over its name or link it under a
// free one (both within the directory), remove the temporary name, truncate a file written in place.
constexpr std::uint64_t writerRights = access::writeFile | access::makeRegular | access::removeFile | access::truncate;

long createRuleset(const RulesetAttributes* attributes, std::size_t size, std::uint32_t flags) {
    return ::syscall(SYS_landlock_create_ruleset, attributes, size, flags);
}

class Descriptor {
public:
    explicit Descriptor(long fd) : fd_(static_cast<int>(fd)) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

int landlockAbi() {
    const long abi = createRuleset(nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

int fenceFileSystem(const std::vector<std::string>& directories) {
    const int abi = landlockAbi();
    if (abi == 0) return 0;
    RulesetAttributes attributes;
    attributes.handledAccessFs = fileRightsKnownTo(abi);
    if (abi >= 4) attributes.handledAccessNet = access::tcpBindAndConnect;
    if (abi >= 6) attributes.scoped = access::scopeAbstractSocketsAndSignals;
    const Descriptor ruleset(createRuleset(&attributes, sizeof attributes, 0));
    if (ruleset.get() < 0) return 0;

    for (const std::string& directory : directories) {
        // A directory that cannot be opened now gets no rule: the writer then fails there as it
        // would have without the fence (missing, not a directory, not searchable).
        const Descriptor place(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (place.get() < 0) continue;
        landlock_path_beneath_attr rule{};
        rule.allowed_access = writerRights & attributes.handledAccessFs;
        rule.parent_fd = place.get();
        if (::syscall(SYS_landlock_add_rule, ruleset.get(), LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0) return 0;
    }
    if (::syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0) return 0;
    return abi;
}

}  // namespace zorkat::confinement
