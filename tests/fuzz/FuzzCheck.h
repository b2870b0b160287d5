#pragma once
// A fuzz target's assertion: a broken rule is a finding, reported and ended like a crash so that
// libFuzzer keeps the input and the corpus test fails.
#include <cstdio>
#include <cstdlib>

namespace zorkat::fuzz {

inline void check(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", rule);
    std::abort();
}

}  // namespace zorkat::fuzz
