#pragma once

#include "platform/file_lookup.h"

namespace ostrevane {

// Dir with FindFirstFileA: the name, as the folder spells it, of the first ordinary file the
// path (wildcards allowed) matches; folders, hidden and system files are not normal files.
class Win32FileLookup : public FileLookup {
public:
    std::string Dir(const std::string& path) override;
};

}  // namespace ostrevane
