#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/list_file_watch.h"

namespace ostrevane {

class Win32FormsRuntime;

// Says when the list file may have been changed by someone else (a hand edit, a sync tool, an
// atomic replace), without polling: a change notification on the file's folder (a replace
// only shows there: the new file arrives under the old name), waited on by the program's own
// event loops. A burst of changes is taken as one, a moment after the last; the callback is not
// entered again while it runs (it may show a message box), and what happened meanwhile is
// looked at once it returns. A change that comes while the system runs a loop of its own (a
// message box, the popup, the file dialog) is looked at once that call returns.
class Win32ListFileWatcher : public ListFileWatch::Following {
public:
    Win32ListFileWatcher(Win32FormsRuntime& runtime, const std::string& listFilePath,
                         std::function<void()> changed);
    ~Win32ListFileWatcher() override;
    Win32ListFileWatcher(const Win32ListFileWatcher&) = delete;
    Win32ListFileWatcher& operator=(const Win32ListFileWatcher&) = delete;

    static constexpr int kSettleMilliseconds = 150;

    // False when the folder could not be watched (it does not exist, or the system refused).
    bool IsWatching() const { return folderChanges_ != nullptr; }

private:
    void FolderChanged();
    void StartSettling();
    void Settled();
    void StopWatchingFolder();

    Win32FormsRuntime& runtime_;
    std::function<void()> changed_;
    void* folderChanges_ = nullptr;  // FindFirstChangeNotificationA's handle
    void* settle_ = nullptr;         // a waitable timer, restarted by each change
    bool running_ = false;
    bool changedMeanwhile_ = false;
};

// The list file followed by a Win32ListFileWatcher on the program's event loops.
class Win32ListFileWatch : public ListFileWatch {
public:
    explicit Win32ListFileWatch(Win32FormsRuntime& runtime) : runtime_(runtime) {}
    std::unique_ptr<Following> Follow(const std::string& path,
                                      std::function<void()> changed) override {
        return std::make_unique<Win32ListFileWatcher>(runtime_, path, std::move(changed));
    }

private:
    Win32FormsRuntime& runtime_;
};

// The folder of a file path, as Windows names it: everything before the last separator, the
// drive's root for a file in it; "." for a bare file name.
std::string FolderOf(const std::string& path);

}  // namespace ostrevane
