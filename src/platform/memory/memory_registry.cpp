/*
 * Answers the registry's open, query and close calls from maps. AddKey and SetValue fill the key
 * map, an open turns a root and path into a fresh handle, a query follows that handle back to its
 * key, and a close forgets it. Paths and value names are folded both when stored and when looked
 * up, so the two sides meet.
 */
#include "platform/memory/memory_registry.h"

#include <algorithm>
#include <cstring>

namespace ostrevane {

namespace {
// Folds only A to Z, so bytes above 127 stay as they are whatever the locale.
std::string Folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}
}  // namespace

// The subscript creates a missing key and leaves the values of an existing one alone.
void MemoryRegistry::AddKey(HKEY root, const std::string& path) { keys_[{root, Folded(path)}]; }

void MemoryRegistry::SetValue(HKEY root, const std::string& path, const std::string& name,
                              std::int32_t type, std::string bytes) {
    keys_[{root, Folded(path)}][Folded(name)] = Value{type, std::move(bytes)};
}

std::int32_t MemoryRegistry::RegOpenKeyExA(HKEY key, const std::string& subKey,
                                           std::int32_t /*options*/, std::int32_t samDesired,
                                           HKEY& result) {
    // `key` is taken as a root as it stands; it is not resolved through open_.
    const KeyId id{key, Folded(subKey)};
    if (keys_.find(id) == keys_.end()) return ERROR_FILE_NOT_FOUND;
    // Counts up from 0x100, so a closed handle's number is not handed out again.
    result = nextHandle_++;
    open_[result] = id;
    masks_.push_back(samDesired);
    return ERROR_SUCCESS;
}

std::int32_t MemoryRegistry::RegQueryValueExA(HKEY key, const std::string& valueName,
                                              std::int32_t /*reserved*/, std::int32_t& type,
                                              char* data, std::int32_t& dataSize) {
    auto handle = open_.find(key);
    if (handle == open_.end()) return ERROR_INVALID_HANDLE;
    // at() finds the key because no method removes one from keys_.
    const auto& values = keys_.at(handle->second);
    auto value = values.find(Folded(valueName));
    if (value == values.end()) return ERROR_FILE_NOT_FOUND;

    const auto size = static_cast<std::int32_t>(value->second.bytes.size());
    type = value->second.type;
    if (data == nullptr) {  // asks for the size only
        dataSize = size;
        return ERROR_SUCCESS;
    }
    // A 5-byte value with a dataSize of 4 sets dataSize to 5 and leaves the buffer untouched.
    if (size > dataSize) {
        dataSize = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value->second.bytes.data(), value->second.bytes.size());
    dataSize = size;
    return ERROR_SUCCESS;
}

std::int32_t MemoryRegistry::RegCloseKey(HKEY key) {
    closed_.push_back(key);
    return open_.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace ostrevane
