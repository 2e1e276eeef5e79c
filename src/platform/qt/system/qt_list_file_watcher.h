#pragma once

#include <sys/types.h>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/list_file_watch.h"

namespace ostrevane {

// Says when the list file may have been changed by someone else (a hand edit, a sync tool, a
// second machine on a shared home), without polling: inotify on the file and on its folder, on
// paths as bytes, so a list in a folder whose name is not UTF-8 is followed too. The list is
// followed by its name: replacing a file atomically (as every careful writer does) shows in the
// folder, and the watch then moves to the file that now has the name, even while the old one
// lives on. A burst of events is taken as one, a moment after the last; the callback is not
// entered again while it runs (it may show a message box), and what happened meanwhile is looked
// at once it returns.
class QtListFileWatcher : public QObject, public ListFileWatch::Following {
public:
    QtListFileWatcher(std::string path, std::function<void()> changed);
    ~QtListFileWatcher() override;
    QtListFileWatcher(const QtListFileWatcher&) = delete;
    QtListFileWatcher& operator=(const QtListFileWatcher&) = delete;

    static constexpr int kSettleMilliseconds = 150;

private:
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    // A path, the file it named when its watch was set, and that watch (-1: none).
    struct Followed {
        std::string path;
        std::uint32_t events = 0;
        std::optional<FileId> id;
        int watch = -1;
    };

    // The file a path names now; none when there is nothing by that name.
    static std::optional<FileId> IdOf(const std::string& path);
    void Watch();
    void Follow(Followed& followed);
    void EventsArrived();
    void Settled();

    Followed file_;
    Followed folder_;
    std::function<void()> changed_;
    int inotify_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer settle_;
    bool running_ = false;
    bool changedMeanwhile_ = false;
};

// The list file followed by a QtListFileWatcher.
class QtListFileWatch : public ListFileWatch {
public:
    std::unique_ptr<Following> Follow(const std::string& path,
                                      std::function<void()> changed) override {
        return std::make_unique<QtListFileWatcher>(path, std::move(changed));
    }
};

}  // namespace ostrevane
