#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace ostrevane {

// Linux has no registry. This read-only one holds the single value the About box looks for:
// "SOFTWARE\Microsoft\Shared Tools\MSINFO", value "PATH" (REG_SZ), the full path of the first
// system-information tool found when the key is opened. Without such a tool the key does not
// exist, and no other key ever does.
class QtRegistry : public Registry {
public:
    // The tools are looked for in `searchFolders`, or on PATH when it is empty.
    explicit QtRegistry(std::vector<std::string> searchFolders = {});

    std::int32_t RegOpenKeyExA(HKEY key, const std::string& subKey, std::int32_t options,
                               std::int32_t samDesired, HKEY& result) override;
    std::int32_t RegQueryValueExA(HKEY key, const std::string& valueName, std::int32_t reserved,
                                  std::int32_t& type, char* data, std::int32_t& dataSize) override;
    std::int32_t RegCloseKey(HKEY key) override;

    // The system-information tools, in the order they are preferred.
    static const std::vector<std::string>& InformationTools();

private:
    std::string FindInformationTool() const;

    std::vector<std::string> searchFolders_;
    std::map<HKEY, std::string> open_;  // handle -> the tool's path found at its opening
    HKEY nextHandle_ = 0x1000;
};

}  // namespace ostrevane
