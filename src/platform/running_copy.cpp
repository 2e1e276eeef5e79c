#include "platform/running_copy.h"

#include <cstdint>

namespace ostrevane {

std::string_view RequestWord(RunningCopyRequest request) {
    return request == RunningCopyRequest::Edit ? "edit" : "menu";
}

std::optional<RunningCopyRequest> RequestFromWord(std::string_view word) {
    for (const auto request : {RunningCopyRequest::Menu, RunningCopyRequest::Edit}) {
        if (word == RequestWord(request)) return request;
    }
    return std::nullopt;
}

std::string RunningCopyKey(std::string_view listFilePath) {
    // 64-bit FNV-1a: a few lines of standard C++ that spread paths well enough for a name.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : listFilePath) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    constexpr char kDigits[] = "0123456789abcdef";
    std::string key(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        key[static_cast<std::size_t>(i)] = kDigits[hash & 0xf];
    return key;
}

}  // namespace ostrevane
