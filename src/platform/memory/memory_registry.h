#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace ostrevane {

// A registry held in memory for tests: any keys, value types, sizes and bytes. Key paths and
// value names compare without regard to case, as in the system registry. It counts the handles
// it hands out, so a test can see that every opened key was closed.
class MemoryRegistry : public Registry {
public:
    std::int32_t RegOpenKeyExA(HKEY key, const std::string& subKey, std::int32_t options,
                               std::int32_t samDesired, HKEY& result) override;
    std::int32_t RegQueryValueExA(HKEY key, const std::string& valueName, std::int32_t reserved,
                                  std::int32_t& type, char* data, std::int32_t& dataSize) override;
    std::int32_t RegCloseKey(HKEY key) override;

    // Creates the key (without values) when it is not there yet.
    void AddKey(HKEY root, const std::string& path);
    // Stores a value under the key, creating the key; `bytes` are stored exactly as given.
    void SetValue(HKEY root, const std::string& path, const std::string& name, std::int32_t type,
                  std::string bytes);

    // Keys opened and not closed yet.
    int OpenHandles() const { return static_cast<int>(open_.size()); }
    // Every handle given to RegCloseKey, in order, also ones that were not open.
    const std::vector<HKEY>& ClosedHandles() const { return closed_; }
    // The access mask of every successful open, in order.
    const std::vector<std::int32_t>& AccessMasks() const { return masks_; }

private:
    struct Value {
        std::int32_t type = 0;
        std::string bytes;
    };
    using KeyId = std::pair<HKEY, std::string>;

    std::map<KeyId, std::map<std::string, Value>> keys_;
    std::map<HKEY, KeyId> open_;
    std::vector<HKEY> closed_;
    std::vector<std::int32_t> masks_;
    HKEY nextHandle_ = 0x100;
};

}  // namespace ostrevane
