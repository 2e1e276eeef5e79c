// libFuzzer target for the list file reader: any input must read without a fault, and whatever
// it yields must survive a trip through the writer and the reader unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "list_file_property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        ostrevane::CheckListFileRoundTrip({reinterpret_cast<const char*>(data), size});
    if (!problem.empty()) {
        std::fprintf(stderr, "list file round trip: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
