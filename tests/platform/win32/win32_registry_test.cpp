// The registry under Wine: values are set through the Win32 API in a key of the test's own and
// read back through the program's handles. <windows.h> is included after the interface, whose
// constants it would otherwise rename.
#include "platform/win32/win32_registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <string>

// The test's own key, made and removed with the Win32 API outside the program's namespace,
// where HKEY_CURRENT_USER is the Win32 handle.
namespace {

constexpr char kTestKey[] = "Software\\Ostrevane Tests\\Registry";
constexpr char kToolPath[] = "C:\\Program Files\\Tools\\\xE9tat.exe";  // a byte of the code page

bool MakeTestKey() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const bool set =
        RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(kToolPath),
                       sizeof kToolPath) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

void RemoveTestKey() { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Ostrevane Tests"); }

}  // namespace

namespace ostrevane {
namespace {

// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE as the program's handles number them (the names
// themselves are <windows.h> macros here).
constexpr ostrevane::HKEY kCurrentUser = static_cast<ostrevane::HKEY>(0x80000001u);
constexpr ostrevane::HKEY kLocalMachine = static_cast<ostrevane::HKEY>(0x80000002u);
constexpr std::int32_t kString = REG_SZ;

class Win32RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeTestKey()); }
    void TearDown() override { RemoveTestKey(); }

    ostrevane::HKEY OpenTestKey() {
        ostrevane::HKEY key = 0;
        EXPECT_EQ(registry_.RegOpenKeyExA(kCurrentUser, kTestKey, 0, KEY_QUERY_VALUE, key),
                  ERROR_SUCCESS);
        return key;
    }

    Win32Registry registry_;
};

TEST_F(Win32RegistryTest, ReadsAStringValueWithItsTypeAndSize) {
    const ostrevane::HKEY key = OpenTestKey();
    std::array<char, 255> buffer{};
    std::int32_t type = 0;
    std::int32_t size = buffer.size();

    ASSERT_EQ(registry_.RegQueryValueExA(key, "Path", 0, type, buffer.data(), size), ERROR_SUCCESS);
    EXPECT_EQ(type, kString);
    EXPECT_EQ(size, static_cast<std::int32_t>(sizeof kToolPath));  // with the closing zero
    EXPECT_EQ(std::string(buffer.data()), kToolPath);
    EXPECT_EQ(registry_.RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Win32RegistryTest, AValueLargerThanTheBufferReportsItsSize) {
    const ostrevane::HKEY key = OpenTestKey();
    std::array<char, 8> buffer{};
    std::int32_t type = 0;
    std::int32_t size = buffer.size();

    EXPECT_EQ(registry_.RegQueryValueExA(key, "Path", 0, type, buffer.data(), size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, static_cast<std::int32_t>(sizeof kToolPath));
}

TEST_F(Win32RegistryTest, MissingKeysAndValuesAreNotFound) {
    ostrevane::HKEY key = 12345;
    EXPECT_EQ(registry_.RegOpenKeyExA(kCurrentUser, "Software\\Ostrevane Tests\\Missing", 0,
                                      KEY_QUERY_VALUE, key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 12345) << "a failed open leaves the handle as it was";

    key = OpenTestKey();
    std::array<char, 16> buffer{};
    std::int32_t type = 0;
    std::int32_t size = buffer.size();
    EXPECT_EQ(registry_.RegQueryValueExA(key, "Missing", 0, type, buffer.data(), size),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32RegistryTest, TheMachineKeyIsReadThroughItsPredefinedHandle) {
    // Every Windows, and every Wine prefix, has this key and value.
    ostrevane::HKEY key = 0;
    ASSERT_EQ(
        registry_.RegOpenKeyExA(kLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                                KEY_QUERY_VALUE, key),
        ERROR_SUCCESS);
    std::array<char, 255> buffer{};
    std::int32_t type = 0;
    std::int32_t size = buffer.size();
    ASSERT_EQ(registry_.RegQueryValueExA(key, "ProductName", 0, type, buffer.data(), size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, kString);
    EXPECT_GT(std::strlen(buffer.data()), 0u);
}

TEST_F(Win32RegistryTest, AClosedOrUnknownHandleIsRefused) {
    const ostrevane::HKEY key = OpenTestKey();
    ostrevane::HKEY second = OpenTestKey();
    EXPECT_NE(second, key) << "each open key has a handle of its own";
    ASSERT_EQ(registry_.RegCloseKey(key), ERROR_SUCCESS);

    std::array<char, 255> buffer{};
    std::int32_t type = 0;
    std::int32_t size = buffer.size();
    EXPECT_EQ(registry_.RegQueryValueExA(key, "Path", 0, type, buffer.data(), size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(registry_.RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(registry_.RegOpenKeyExA(777, "Sub", 0, KEY_QUERY_VALUE, second),
              ERROR_INVALID_HANDLE);
    // The other key is still open.
    EXPECT_EQ(registry_.RegQueryValueExA(second, "Path", 0, type, buffer.data(), size),
              ERROR_SUCCESS);
}

}  // namespace
}  // namespace ostrevane
