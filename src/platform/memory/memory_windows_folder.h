#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows_folder.h"

namespace ostrevane {

// A Windows folder a test scripts, and a FileCopy that records what it copied. Only files a test
// created (or an earlier copy made) can be copied; any other source raises error 53.
class MemoryWindowsFolder : public WindowsFolder {
public:
    explicit MemoryWindowsFolder(std::string folder = "C:\\WINDOWS") : folder_(std::move(folder)) {}

    // Behaves as the Windows call does: copies the folder and its NUL when they fit in `size`
    // and returns the length; otherwise returns the size needed, NUL included.
    std::uint32_t GetWindowsDirectoryA(char* buffer, std::uint32_t size) override;
    void FileCopy(const std::string& source, const std::string& target) override;

    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    // Makes the call return this number whatever the folder, as a failing (0) or odd call would.
    void ReportLength(std::uint32_t length) { reportedLength_ = length; }
    void CreateFile(const std::string& path) { files_.insert(path); }

    int Calls() const { return calls_; }
    const std::vector<std::pair<std::string, std::string>>& Copies() const { return copies_; }

private:
    std::string folder_;
    std::optional<std::uint32_t> reportedLength_;
    std::set<std::string> files_;
    std::vector<std::pair<std::string, std::string>> copies_;
    int calls_ = 0;
};

}  // namespace ostrevane
