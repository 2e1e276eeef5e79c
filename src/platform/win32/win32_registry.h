#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/registry.h"

namespace ostrevane {

// The system registry, read through RegOpenKeyExA, RegQueryValueExA and RegCloseKey. The
// program's key handles are 32-bit numbers: the predefined keys keep their Win32 values, and
// every key opened here gets a number of its own that stands for the open Win32 key this object
// owns until RegCloseKey gives it back (or the object goes).
class Win32Registry : public Registry {
public:
    Win32Registry();
    ~Win32Registry() override;

    std::int32_t RegOpenKeyExA(HKEY key, const std::string& subKey, std::int32_t options,
                               std::int32_t samDesired, HKEY& result) override;
    std::int32_t RegQueryValueExA(HKEY key, const std::string& valueName, std::int32_t reserved,
                                  std::int32_t& type, char* data, std::int32_t& dataSize) override;
    std::int32_t RegCloseKey(HKEY key) override;

private:
    struct OpenKeys;
    std::unique_ptr<OpenKeys> openKeys_;
};

}  // namespace ostrevane
