#pragma once
#include <array>
#include <cstddef>

namespace zorkat {

// The six kinds of application, in menu order; tagged kinds also run in this order.
enum class ApplicationKind { Ansi, Vga, Rip, Musik, Cour, Dist };

inline constexpr std::size_t kindCount = 6;
inline constexpr std::array<ApplicationKind, kindCount> allKinds{ApplicationKind::Ansi, ApplicationKind::Vga,
                                                                 ApplicationKind::Rip,  ApplicationKind::Musik,
                                                                 ApplicationKind::Cour, ApplicationKind::Dist};

constexpr std::size_t indexOf(ApplicationKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace zorkat
