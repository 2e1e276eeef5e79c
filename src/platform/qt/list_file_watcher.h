#pragma once

#include <sys/types.h>
#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

namespace ostrevane {

// Says when the list file may have been changed by someone else (a hand edit, a sync tool, a
// second machine on a shared home), without polling: inotify through QFileSystemWatcher, on the
// file and on its folder. The list is followed by its name: replacing a file atomically (as every
// careful writer does) shows in the folder, and the watch then moves to the file that now has the
// name, even while the old one lives on. A burst of events is
// taken as one, a moment after the last; the callback is not entered again while it runs (it may
// show a message box), and what happened meanwhile is looked at once it returns.
class ListFileWatcher : public QObject {
public:
    ListFileWatcher(const QString& path, std::function<void()> changed);

    static constexpr int kSettleMilliseconds = 150;

private:
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    // A path and the file it named when its watch was set.
    struct Followed {
        QString path;
        std::optional<FileId> id;
    };

    // The file a path names now; none when there is nothing by that name.
    static std::optional<FileId> IdOf(const QString& path);
    void Watch();
    void Follow(Followed& followed, const QStringList& watched);
    void Settled();

    Followed file_;
    Followed folder_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    bool running_ = false;
    bool changedMeanwhile_ = false;
};

}  // namespace ostrevane
