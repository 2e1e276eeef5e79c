#pragma once

#include <cstdint>
#include <string>

namespace ostrevane {

// Registry key handles and the constants the program uses, with their Win32 values.
using HKEY = std::int32_t;
constexpr HKEY HKEY_LOCAL_MACHINE = static_cast<HKEY>(0x80000002u);

constexpr std::int32_t ERROR_SUCCESS = 0;
constexpr std::int32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::int32_t ERROR_INVALID_HANDLE = 6;
constexpr std::int32_t ERROR_MORE_DATA = 234;

constexpr std::int32_t REG_SZ = 1;
constexpr std::int32_t REG_EXPAND_SZ = 2;
constexpr std::int32_t REG_DWORD = 4;

// Where the system's information tool is recorded: its full path in kSysInfoKey's value
// kSysInfoValue; else the folder holding kSysInfoProgram in kSysInfoLocationKey's value
// kSysInfoLocationValue. Both keys lie below HKEY_LOCAL_MACHINE.
inline constexpr char kSysInfoKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char kSysInfoValue[] = "PATH";
inline constexpr char kSysInfoLocationKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char kSysInfoLocationValue[] = "MSINFO";
inline constexpr char kSysInfoProgram[] = "MSINFO32.EXE";

// A read-only view of the system registry with the Win32 calling contract: every call returns
// 0 on success and an error code otherwise. Key paths, value names and value bytes are 8-bit
// text.
class Registry {
public:
    virtual ~Registry() = default;
    // Opens `subKey` below `key`; on success places a handle in `result`, which RegCloseKey
    // gives back.
    virtual std::int32_t RegOpenKeyExA(HKEY key, const std::string& subKey, std::int32_t options,
                                       std::int32_t samDesired, HKEY& result) = 0;
    // Reads the value `valueName` of an open key into `data`, which offers `dataSize` bytes.
    // On success sets `type` and `dataSize` to the value's type and the number of bytes stored.
    // A value larger than the buffer is not read: ERROR_MORE_DATA, `dataSize` set to its size.
    virtual std::int32_t RegQueryValueExA(HKEY key, const std::string& valueName,
                                          std::int32_t reserved, std::int32_t& type, char* data,
                                          std::int32_t& dataSize) = 0;
    virtual std::int32_t RegCloseKey(HKEY key) = 0;
};

}  // namespace ostrevane
