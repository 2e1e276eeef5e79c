/*
 * Checks folder lookup and file copying against the real Windows API. Plain copies stay inside a
 * temporary folder that is removed after each test, while the shortcut test writes to the user's
 * own Programs and Startup folders and clears its files there itself. Failures are read as the
 * error numbers the copy raises, and results by reading the target's bytes back.
 */
#include "platform/win32/win32_windows_folder.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>

#include "platform/win32/win32_test_folder.h"
#include "runtime/runtime_error.h"
#include "support/error_number.h"

namespace ostrevane {
namespace {

using win32_test::ReadBytes;
using win32_test::TestFolder;
using win32_test::WriteBytes;

// The create flag makes a missing folder, so a shortcut can be written there even in a fresh
// profile.
std::string ShellFolder(int folder) {
    char path[MAX_PATH];
    EXPECT_EQ(
        SHGetFolderPathA(nullptr, folder | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
        S_OK);
    return path;
}

class Win32WindowsFolderTest : public ::testing::Test {
protected:
    std::string WindowsFolder() {
        char buffer[255];
        const std::uint32_t length = folder_.GetWindowsDirectoryA(buffer, sizeof buffer);
        // The returned length leaves out the terminating null, so it is the exact size of the
        // string.
        return std::string(buffer, length);
    }

    TestFolder files_;
    Win32WindowsFolder folder_;
};

TEST_F(Win32WindowsFolderTest, TheWindowsFolderIsAnExistingFolder) {
    const std::string windows = WindowsFolder();
    ASSERT_FALSE(windows.empty());
    // Callers append "\\Start Menu" and the like, so a trailing backslash would be doubled.
    EXPECT_NE(windows.back(), '\\');
    const DWORD attributes = GetFileAttributesA(windows.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    char tooSmall[3];
    EXPECT_GT(folder_.GetWindowsDirectoryA(tooSmall, sizeof tooSmall), sizeof tooSmall)
        << "a buffer too small is told the size it needs";
}

TEST_F(Win32WindowsFolderTest, CopiesAFileOverAnother) {
    // The explicit length keeps the bytes after the null: 8 + 1 + 5 = 14. Without it the string
    // would end at "shortcut".
    WriteBytes(files_.Path("a.lnk"), std::string("shortcut\0bytes", 14));
    WriteBytes(files_.Path("b.lnk"), "older");
    folder_.FileCopy(files_.Path("a.lnk"), files_.Path("b.lnk"));
    EXPECT_EQ(ReadBytes(files_.Path("b.lnk")), std::string("shortcut\0bytes", 14));
}

TEST_F(Win32WindowsFolderTest, AMissingSourceOrAnUnwritableTargetRaises) {
    EXPECT_EQ(
        ErrorNumberOf([&] { folder_.FileCopy(files_.Path("missing.lnk"), files_.Path("b.lnk")); }),
        kFileNotFound);
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(ReadBytes(files_.Path("b.lnk")));

    // With the source present, only the target's missing folder can make the copy fail.
    WriteBytes(files_.Path("a.lnk"), "shortcut");
    EXPECT_EQ(ErrorNumberOf([&] {
                  folder_.FileCopy(files_.Path("a.lnk"), files_.Path("no folder") + "\\b.lnk");
              }),
              kPathFileAccessError);
}

TEST_F(Win32WindowsFolderTest, TheSetUpsShortcutPathsReachTheUsersShellFolders) {
    // The Start Menu inside the Windows folder is gone on every current Windows, so the set-up's
    // paths are taken to the user's Programs and Startup folders.
    const std::string windows = WindowsFolder();
    const std::string source = windows + "\\Start Menu\\Programs\\OSTREV~1.lnk";
    const std::string target = windows + "\\Start Menu\\Programs\\StartUp\\Ostrevane.lnk";
    const std::string installed = ShellFolder(CSIDL_PROGRAMS) + "\\Ostrevane.lnk";
    const std::string atLogin = ShellFolder(CSIDL_STARTUP) + "\\Ostrevane.lnk";
    // If a file really existed at this path, the copy could succeed without being redirected.
    ASSERT_FALSE(ReadBytes(source));
    // A shortcut left by an earlier run would make the check after the failed copy meaningless.
    DeleteFileA(atLogin.c_str());

    // Not installed: no shortcut to copy.
    DeleteFileA(installed.c_str());
    EXPECT_EQ(ErrorNumberOf([&] { folder_.FileCopy(source, target); }), kFileNotFound);
    EXPECT_FALSE(ReadBytes(atLogin));

    WriteBytes(installed, "the installer's shortcut");
    folder_.FileCopy(source, target);
    EXPECT_EQ(ReadBytes(atLogin), "the installer's shortcut");

    DeleteFileA(installed.c_str());
    DeleteFileA(atLogin.c_str());
}

}  // namespace
}  // namespace ostrevane
