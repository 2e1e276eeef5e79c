// libFuzzer target for finding the program a stored command line names: any bytes must resolve
// without a fault, and nothing with a control character may reach the system or start.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "command_line_property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        ostrevane::CheckCommandLineResolution({reinterpret_cast<const char*>(data), size});
    if (!problem.empty()) {
        std::fprintf(stderr, "command line resolution: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
