#include "platform/win32/win32_windows_folder.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "runtime/runtime_error.h"

namespace ostrevane {

namespace {

// The shortcut paths of the first-run set-up, below the Windows folder, and the name of the
// shortcut the installer puts in the user's Programs folder.
constexpr std::string_view kOldProgramsShortcut = "\\Start Menu\\Programs\\OSTREV~1.lnk";
constexpr std::string_view kOldStartupShortcut = "\\Start Menu\\Programs\\StartUp\\Ostrevane.lnk";
constexpr char kShortcutName[] = "\\Ostrevane.lnk";

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The shortcut in one of the user's shell folders, or "" when Windows has no such folder.
std::string ShellFolderShortcut(int folder) {
    char path[MAX_PATH];
    if (SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
    return std::string(path) + kShortcutName;
}

// Where a set-up path that does not exist as written is now, else the path as it is.
std::string CurrentSource(const std::string& source) {
    if (IsFile(source) || !EndsWithIgnoringCase(source, kOldProgramsShortcut)) return source;
    const std::string moved = ShellFolderShortcut(CSIDL_PROGRAMS);
    return moved.empty() ? source : moved;
}

std::string CurrentTarget(const std::string& target) {
    if (IsFolder(FolderOf(target)) || !EndsWithIgnoringCase(target, kOldStartupShortcut)) {
        return target;
    }
    const std::string moved = ShellFolderShortcut(CSIDL_STARTUP | CSIDL_FLAG_CREATE);
    return moved.empty() ? target : moved;
}

}  // namespace

std::uint32_t Win32WindowsFolder::GetWindowsDirectoryA(char* buffer, std::uint32_t size) {
    return ::GetWindowsDirectoryA(buffer, size);
}

void Win32WindowsFolder::FileCopy(const std::string& source, const std::string& target) {
    const std::string from = CurrentSource(source);
    if (!IsFile(from)) Raise(kFileNotFound);
    if (!CopyFileA(from.c_str(), CurrentTarget(target).c_str(), FALSE)) {
        Raise(kPathFileAccessError);
    }
}

}  // namespace ostrevane
