#pragma once

#include <set>
#include <string>

#include "platform/file_lookup.h"

namespace ostrevane {

// Files that exist, as a test declares them.
class MemoryFileLookup : public FileLookup {
public:
    void AddFile(const std::string& path) { files_.insert(path); }
    std::string Dir(const std::string& path) override;

private:
    std::set<std::string> files_;
};

}  // namespace ostrevane
