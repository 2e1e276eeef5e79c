#pragma once

#include "platform/file_lookup.h"

namespace ostrevane {

// `Dir` on the local file system: an ordinary file (a link to one counts) is found; folders,
// devices and missing paths are not. The path is taken as it stands, in the local 8-bit encoding.
class QtFileLookup : public FileLookup {
public:
    std::string Dir(const std::string& path) override;
};

}  // namespace ostrevane
