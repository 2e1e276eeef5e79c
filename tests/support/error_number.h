#pragma once

#include "runtime/runtime_error.h"

namespace ostrevane {

// The number of the run-time error `body` raises, or 0.
template <typename Body>
int ErrorNumberOf(Body&& body) {
    try {
        body();
    } catch (const RuntimeError& error) {
        return error.Number();
    }
    return 0;
}

}  // namespace ostrevane
