/*
 * Formats the runtime error line: number 106 at 01A2:003F gives "Runtime error 106 at 01A2:003F."
 * and CR LF.
 */
#include "ProgramStop.h"

#include <cstdio>

namespace zorkat {

std::string RunTimeError::stdoutText() const {
    char line[48];
    std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.\r\n", static_cast<unsigned>(number_),
                  static_cast<unsigned>(place_.segment), static_cast<unsigned>(place_.offset));
    return line;
}

}  // namespace zorkat
