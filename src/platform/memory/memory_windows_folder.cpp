/*
 * Answers the Windows directory call from a scripted folder and simulates file copies on a set of
 * known paths.
 */
#include "platform/memory/memory_windows_folder.h"

#include <algorithm>

#include "runtime/runtime_error.h"

namespace ostrevane {

std::uint32_t MemoryWindowsFolder::GetWindowsDirectoryA(char* buffer, std::uint32_t size) {
    ++calls_;
    const auto length = static_cast<std::uint32_t>(folder_.size());
    // Strictly less, to leave room for the NUL: "C:\WINDOWS" has 10 characters, so size 11 returns
    // 10, while size 10 returns 11 and writes nothing.
    if (length < size) {
        std::copy(folder_.begin(), folder_.end(), buffer);
        buffer[length] = '\0';
    }
    // Replaces only the returned number; a folder that fits is already in the buffer.
    if (reportedLength_) return *reportedLength_;
    return length < size ? length : length + 1;
}

void MemoryWindowsFolder::FileCopy(const std::string& source, const std::string& target) {
    if (!files_.count(source)) Raise(kFileNotFound);
    files_.insert(target);
    copies_.emplace_back(source, target);
}

}  // namespace ostrevane
