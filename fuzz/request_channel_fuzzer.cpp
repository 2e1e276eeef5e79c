// libFuzzer target for the running copy's end of the request channel: any bytes, any length,
// split anywhere, must never fault, never be answered "ok" unless they are a known request in
// time, and never carry out anything else.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "request_channel_property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        ostrevane::CheckRequestChannel({reinterpret_cast<const char*>(data), size});
    if (!problem.empty()) {
        std::fprintf(stderr, "request channel: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
