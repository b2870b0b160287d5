#pragma once
// The two orderly stops. They unwind to the entry point, which alone ends the process: it gives the
// terminal back, writes stdoutText() to standard output and exits with exitStatus().
#include <cstdint>
#include <string>

namespace zorkat {

class ProgramStop {
public:
    virtual ~ProgramStop() = default;
    [[nodiscard]] virtual int exitStatus() const = 0;
    [[nodiscard]] virtual std::string stdoutText() const = 0;

protected:
    ProgramStop() = default;
    ProgramStop(const ProgramStop&) = default;
    ProgramStop& operator=(const ProgramStop&) = default;
};

// Where a failed result was tested; shown as "SSSS:OOOO" in the runtime error line. The segment
// names the unit, the offset the place within it.
struct FailurePlace {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

// A failed input or output operation: "Runtime error NNN at SSSS:OOOO." and the number as status.
class RunTimeError final : public ProgramStop {
public:
    RunTimeError(std::uint8_t number, FailurePlace place) : number_(number), place_(place) {}
    [[nodiscard]] int exitStatus() const override { return number_; }
    [[nodiscard]] std::string stdoutText() const override;
    [[nodiscard]] std::uint8_t number() const { return number_; }
    [[nodiscard]] FailurePlace place() const { return place_; }

private:
    std::uint8_t number_;
    FailurePlace place_;
};

// A break request acted on: "^C" is already on the screen; status 255, nothing on standard output.
class BreakStop final : public ProgramStop {
public:
    [[nodiscard]] int exitStatus() const override { return 255; }
    [[nodiscard]] std::string stdoutText() const override { return {}; }
};

namespace errorNumber {
inline constexpr std::uint8_t pathNotFound = 3, tooManyOpenFiles = 4, accessDenied = 5, invalidHandle = 6,
                              diskFull = 101, notANumber = 106, writeProtected = 150, driveNotReady = 152,
                              writeFault = 160, generalFailure = 162;
}  // namespace errorNumber

}  // namespace zorkat
