#pragma once
#include <string>

namespace zorkat::testing {

// The name of a UTF-8 locale this system has, for a program under test to run in: C.UTF-8 where it
// exists (most Linux systems, FreeBSD, recent macOS), otherwise the first UTF-8 locale found among
// the usual names and then in `locale -a`. Empty if the system has none.
const std::string& utf8Locale();

}  // namespace zorkat::testing
