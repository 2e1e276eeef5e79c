#pragma once

#include <cstdint>
#include <limits>

#include "runtime/runtime_error.h"

namespace ostrevane {

// Positions, counts and run styles are 16-bit signed integers; a result that does not fit
// raises the overflow error instead of wrapping.
inline std::int16_t ToInt16(long long value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        Raise(kOverflow);
    }
    return static_cast<std::int16_t>(value);
}

inline std::int16_t AddInt16(std::int16_t a, std::int16_t b) {
    return ToInt16(static_cast<long long>(a) + b);
}

}  // namespace ostrevane
