#pragma once

#include <string>

namespace ostrevane {

// Names each instantiation of a contract after the implementation it runs over, its kName:
// "Memory", "Qt", "Win32".
struct ImplementationName {
    template <typename Implementation>
    static std::string GetName(int) {
        return Implementation::kName;
    }
};

}  // namespace ostrevane
