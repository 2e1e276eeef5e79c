/*
 * Gives the last component of a declared path, and an empty string for an undeclared one.
 */
#include "platform/memory/memory_file_lookup.h"

namespace ostrevane {

std::string MemoryFileLookup::Dir(const std::string& path) {
    if (files_.count(path) == 0) return {};
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace ostrevane
