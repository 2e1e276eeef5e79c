#pragma once

#include <string>

namespace ostrevane {

// `Dir` of a path with normal file attributes: whether an ordinary file is there.
class FileLookup {
public:
    virtual ~FileLookup() = default;
    // The file's name (without its folder) when such a file exists, else "".
    virtual std::string Dir(const std::string& path) = 0;
};

}  // namespace ostrevane
