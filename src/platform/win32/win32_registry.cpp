/*
 * Turns the program's 32-bit key numbers into Win32 keys and forwards registry calls to them.
 * Predefined values are converted directly; other numbers are looked up in a map whose wrappers
 * own the open keys. Opening adds an entry and closing erases it, so a number works only between
 * those two calls.
 */
#include "platform/win32/win32_registry.h"

#include <map>

#include "platform/win32/win32_handles.h"

namespace ostrevane {

namespace {

// HKEY_CLASSES_ROOT to HKEY_CURRENT_CONFIG: Windows defines them as these sign-extended values.
constexpr std::uint32_t kFirstPredefinedKey = 0x80000000u;
constexpr std::uint32_t kLastPredefinedKey = 0x80000005u;

// As a signed 32-bit number 0x80000001 is -2147483647, so the range test is made on the unsigned
// value.
bool IsPredefinedKey(HKEY key) {
    const auto value = static_cast<std::uint32_t>(key);
    return value >= kFirstPredefinedKey && value <= kLastPredefinedKey;
}

::HKEY PredefinedWin32Key(HKEY key) {
    // Going through LONG first copies the sign bit into the upper half on 64-bit Windows:
    // 0x80000001 becomes 0xFFFFFFFF80000001.
    return reinterpret_cast<::HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(key)));
}

}  // namespace

struct Win32Registry::OpenKeys {
    std::map<HKEY, UniqueRegistryKey> keys;
    // Not wound back when a key closes, so a stale number does not come to mean a newer key.
    HKEY nextNumber = 1;

    // The Win32 key a program handle stands for, or null for a handle that is not open.
    ::HKEY Find(HKEY key) const {
        if (IsPredefinedKey(key)) return PredefinedWin32Key(key);
        const auto found = keys.find(key);
        return found == keys.end() ? nullptr : found->second.get();
    }
};

Win32Registry::Win32Registry() : openKeys_(std::make_unique<OpenKeys>()) {}

Win32Registry::~Win32Registry() = default;

std::int32_t Win32Registry::RegOpenKeyExA(HKEY key, const std::string& subKey, std::int32_t options,
                                          std::int32_t samDesired, HKEY& result) {
    const ::HKEY parent = openKeys_->Find(key);
    if (parent == nullptr) return ERROR_INVALID_HANDLE;
    ::HKEY opened = nullptr;
    const LONG status = ::RegOpenKeyExA(parent, subKey.c_str(), static_cast<DWORD>(options),
                                        static_cast<REGSAM>(samDesired), &opened);
    if (status != ERROR_SUCCESS) return status;
    const HKEY number = openKeys_->nextNumber++;
    openKeys_->keys.emplace(number, UniqueRegistryKey(opened));
    result = number;
    return ERROR_SUCCESS;
}

std::int32_t Win32Registry::RegQueryValueExA(HKEY key, const std::string& valueName,
                                             std::int32_t /*reserved: always null for Win32*/,
                                             std::int32_t& type, char* data,
                                             std::int32_t& dataSize) {
    const ::HKEY open = openKeys_->Find(key);
    if (open == nullptr) return ERROR_INVALID_HANDLE;
    DWORD valueType = 0;
    // A negative size counts as an empty buffer; cast directly it would become a huge one.
    DWORD size = dataSize < 0 ? 0 : static_cast<DWORD>(dataSize);
    const LONG status = ::RegQueryValueExA(open, valueName.c_str(), nullptr, &valueType,
                                           reinterpret_cast<BYTE*>(data), &size);
    // A buffer that is too small still reports the size it needs, so the caller can retry with a
    // larger one.
    if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        dataSize = static_cast<std::int32_t>(size);
    }
    if (status == ERROR_SUCCESS) type = static_cast<std::int32_t>(valueType);
    return status;
}

std::int32_t Win32Registry::RegCloseKey(HKEY key) {
    // Predefined keys have no map entry, so closing one changes nothing.
    if (IsPredefinedKey(key)) return ERROR_SUCCESS;
    // Dropping the wrapper closes the Win32 key.
    return openKeys_->keys.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace ostrevane
