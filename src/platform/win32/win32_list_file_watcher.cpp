#include "platform/win32/win32_list_file_watcher.h"

#include <windows.h>

#include <utility>

#include "platform/win32/win32_forms_runtime.h"

namespace ostrevane {

std::string FolderOf(const std::string& path) {
    const std::string::size_type separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return ".";
    // "C:\list" is in "C:\", not in "C:" (which is the drive's current folder).
    if (separator == 0 || (separator == 2 && path[1] == ':')) return path.substr(0, separator + 1);
    return path.substr(0, separator);
}

Win32ListFileWatcher::Win32ListFileWatcher(Win32FormsRuntime& runtime,
                                           const std::string& listFilePath,
                                           std::function<void()> changed)
    : runtime_(runtime), changed_(std::move(changed)) {
    // A write shows as a changed size or time of last write, a replace, a creation or a removal
    // as a changed name in the folder.
    const HANDLE changes = FindFirstChangeNotificationA(
        FolderOf(listFilePath).c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (changes == INVALID_HANDLE_VALUE) return;
    // A synchronization timer: the wait that sees it signalled also resets it.
    settle_ = CreateWaitableTimerA(nullptr, FALSE, nullptr);
    if (!settle_) {
        FindCloseChangeNotification(changes);
        return;
    }
    folderChanges_ = changes;
    runtime_.WatchObject(folderChanges_, [this] { FolderChanged(); });
    runtime_.WatchObject(settle_, [this] { Settled(); });
}

Win32ListFileWatcher::~Win32ListFileWatcher() {
    StopWatchingFolder();
    if (settle_) {
        runtime_.StopWatching(settle_);
        CancelWaitableTimer(settle_);
        CloseHandle(settle_);
    }
}

void Win32ListFileWatcher::StopWatchingFolder() {
    if (!folderChanges_) return;
    runtime_.StopWatching(folderChanges_);
    FindCloseChangeNotification(folderChanges_);
    folderChanges_ = nullptr;
}

void Win32ListFileWatcher::FolderChanged() {
    // The notification stays signalled until it is asked for the next change.
    if (!FindNextChangeNotification(folderChanges_)) {
        // The folder itself went away: nothing more can be heard from it.
        StopWatchingFolder();
    }
    if (running_) {
        changedMeanwhile_ = true;
    } else {
        StartSettling();
    }
}

void Win32ListFileWatcher::StartSettling() {
    // Relative times are negative, in units of 100 ns.
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(kSettleMilliseconds) * 10'000;
    SetWaitableTimer(settle_, &due, 0, nullptr, nullptr, FALSE);
}

void Win32ListFileWatcher::Settled() {
    running_ = true;
    changed_();
    running_ = false;
    if (std::exchange(changedMeanwhile_, false)) StartSettling();
}

}  // namespace ostrevane
