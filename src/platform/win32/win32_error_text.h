#pragma once

#include <cstdint>
#include <string>

namespace ostrevane {

// The system's own description of a Win32 error code, as one line without a final full stop,
// or "error N" when the system has none.
std::string Win32ErrorText(std::uint32_t error);

}  // namespace ostrevane
