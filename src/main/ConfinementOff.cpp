// Builds without the confinement: other systems, where the program runs as it always has, and
// the sanitizer and fuzz builds, whose run-time libraries need calls the filter would refuse.
#include "Confinement.h"

namespace zorkat {

ConfinementApplied confineAfterSetUp(const ConfinedPlaces&) { return {}; }

std::string confinementSupportLine() {
#ifdef __linux__
    return "Confinement: none in this build (sanitizers)\n";
#else
    return {};
#endif
}

}  // namespace zorkat
