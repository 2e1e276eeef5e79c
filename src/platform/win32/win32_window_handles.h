#pragma once

#include <windows.h>

#include <cstdint>

namespace ostrevane {

// Window, menu and icon handles are the window manager's own objects, whose values fit in 32
// bits on 64-bit Windows too (a 32-bit program shares them with a 64-bit one). The platform
// interfaces carry them as 32-bit numbers; they go back to handles sign-extended, as Windows
// itself widens them.
inline std::uint32_t Handle32(const void* handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

template <typename Handle>
Handle FromHandle32(std::uint32_t value) {
    return reinterpret_cast<Handle>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}

}  // namespace ostrevane
