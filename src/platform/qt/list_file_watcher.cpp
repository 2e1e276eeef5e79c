#include "platform/qt/list_file_watcher.h"

#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace ostrevane {

ListFileWatcher::ListFileWatcher(const QString& path, std::function<void()> changed)
    : file_{path, {}}, folder_{QFileInfo(path).absolutePath(), {}}, changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &ListFileWatcher::Settled);
    const auto soon = [this] {
        // The watch moves to whatever now has the name before anything else can change it.
        Watch();
        if (running_) {
            changedMeanwhile_ = true;
        } else {
            settle_.start();
        }
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, soon);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, soon);
    Watch();
}

std::optional<ListFileWatcher::FileId> ListFileWatcher::IdOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

void ListFileWatcher::Watch() {
    Follow(folder_, watcher_.directories());
    Follow(file_, watcher_.files());
}

// inotify watches a file, not a name. A file replaced by a rename stays watched while anything
// keeps it (another hard link, a process that holds it open), and changes to the file that now
// has the name would go unseen; so the watch is moved whenever the name names another file.
void ListFileWatcher::Follow(Followed& followed, const QStringList& watched) {
    const std::optional<FileId> now = IdOf(followed.path);
    const bool watching = watched.contains(followed.path);
    if (watching && now && now == followed.id) return;
    if (watching) watcher_.removePath(followed.path);
    followed.id = now;
    if (now) watcher_.addPath(followed.path);
}

void ListFileWatcher::Settled() {
    running_ = true;
    Watch();
    changed_();
    running_ = false;
    Watch();
    if (std::exchange(changedMeanwhile_, false)) settle_.start();
}

}  // namespace ostrevane
