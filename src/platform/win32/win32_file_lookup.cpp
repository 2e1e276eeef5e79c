/*
 * Walks the matches of a path until one passes the attribute test; no match and a failed search
 * both give an empty name.
 */
#include "platform/win32/win32_file_lookup.h"

#include <windows.h>

namespace ostrevane {

std::string Win32FileLookup::Dir(const std::string& path) {
    // Passed through c_str(), a path with a NUL would be searched for only up to it.
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    constexpr DWORD kNotNormal =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    std::string name;
    // FindFirstFileA has already filled found, so it is tested before the search advances.
    do {
        if ((found.dwFileAttributes & kNotNormal) == 0) {
            name = found.cFileName;
            break;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return name;
}

}  // namespace ostrevane
