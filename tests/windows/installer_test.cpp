#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/win32/win32_test_folder.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

using ostrevane::win32_test::ReadBytes;
using ostrevane::win32_test::TestFolder;
using ostrevane::win32_test::WriteBytes;

constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ostrevane";

// Runs a program with this command line and waits for it; its exit code, or nullopt when it
// could not be started.
std::optional<DWORD> RunAndWait(const std::string& commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        return std::nullopt;
    }
    WaitForSingleObject(started.hProcess, 120000);
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return code;
}

std::string UserFolder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Where a shortcut leads.
std::string ShortcutTarget(const std::string& shortcut) {
    std::string target;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
        return target;
    }
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        const std::wstring wide = std::filesystem::path(shortcut).wstring();
        if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
            char path[MAX_PATH] = {};
            if (SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0))) target = path;
        }
        file->Release();
    }
    link->Release();
    return target;
}

std::optional<std::string> UninstallValue(const char* name) {
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(value);
}

// The installer, run silently into a folder with a blank in its name, puts the program, its
// read-me and the uninstaller there, the Start Menu shortcut that the first run copies to the
// Startup folder, and the entry of the system's list of programs. The uninstaller takes all of
// it away again, the Startup copy too, and keeps the user's list of programs.
TEST(WindowsInstaller, InstallsTheProgramAndItsShortcutAndTheUninstallerRemovesThem) {
    const char* setup = std::getenv("OSTREVANE_SETUP");
    ASSERT_NE(setup, nullptr) << "OSTREVANE_SETUP names the installer";
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    TestFolder folder;
    const std::string target = folder.Path("Ostrevane Test");

    ASSERT_EQ(RunAndWait("\"" + std::string(setup) + "\" /S /D=" + target), 0u);
    EXPECT_TRUE(Exists(target + "\\ostrevane.exe"));
    EXPECT_TRUE(Exists(target + "\\README.txt"));
    EXPECT_TRUE(Exists(target + "\\Uninstall.exe"));
    const std::string shortcut = UserFolder(CSIDL_PROGRAMS) + "\\Ostrevane.lnk";
    ASSERT_TRUE(Exists(shortcut));
    EXPECT_EQ(ShortcutTarget(shortcut), target + "\\ostrevane.exe");
    EXPECT_EQ(UninstallValue("InstallLocation"), target);
    EXPECT_EQ(UninstallValue("DisplayVersion"), std::string(OSTREVANE_VERSION));

    // What the program and its first run add: the list, and the shortcut's copy in Startup.
    WriteBytes(target + "\\Progams.lst", "\"Notepad\",\"notepad.exe\",0\r\n");
    const std::string startupCopy = UserFolder(CSIDL_STARTUP) + "\\Ostrevane.lnk";
    ASSERT_TRUE(CopyFileA(shortcut.c_str(), startupCopy.c_str(), FALSE));

    // _?= runs the uninstaller where it is, so that waiting for it waits for the removal.
    ASSERT_EQ(RunAndWait("\"" + target + "\\Uninstall.exe\" /S _?=" + target), 0u);
    EXPECT_FALSE(Exists(target + "\\ostrevane.exe"));
    EXPECT_FALSE(Exists(target + "\\README.txt"));
    EXPECT_FALSE(Exists(shortcut));
    EXPECT_FALSE(Exists(startupCopy));
    EXPECT_EQ(UninstallValue("InstallLocation"), std::nullopt);
    EXPECT_EQ(ReadBytes(target + "\\Progams.lst"), "\"Notepad\",\"notepad.exe\",0\r\n");
    // Run in place, the uninstaller cannot delete itself.
    DeleteFileA((target + "\\Uninstall.exe").c_str());
    CoUninitialize();
}

}  // namespace
