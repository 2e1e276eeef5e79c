#include "platform/qt/list_file_watcher.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace ostrevane {

ListFileWatcher::ListFileWatcher(const QString& path, std::function<void()> changed)
    : path_(path), changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &ListFileWatcher::Settled);
    const auto soon = [this] {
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

void ListFileWatcher::Watch() {
    const QFileInfo file(path_);
    if (!watcher_.directories().contains(file.absolutePath()) && file.dir().exists()) {
        watcher_.addPath(file.absolutePath());
    }
    if (!watcher_.files().contains(path_) && file.exists()) watcher_.addPath(path_);
}

void ListFileWatcher::Settled() {
    running_ = true;
    changed_();
    running_ = false;
    Watch();
    if (std::exchange(changedMeanwhile_, false)) settle_.start();
}

}  // namespace ostrevane
