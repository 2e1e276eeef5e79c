#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>
#include <functional>

namespace ostrevane {

// Says when the list file may have been changed by someone else (a hand edit, a sync tool, a
// second machine on a shared home), without polling: inotify through QFileSystemWatcher, on the
// file and on its folder, since replacing a file atomically (as every careful writer does) drops
// the watch on the old one and only the folder sees the new one arrive. A burst of events is
// taken as one, a moment after the last; the callback is not entered again while it runs (it may
// show a message box), and what happened meanwhile is looked at once it returns.
class ListFileWatcher : public QObject {
public:
    ListFileWatcher(const QString& path, std::function<void()> changed);

    static constexpr int kSettleMilliseconds = 150;

private:
    void Watch();
    void Settled();

    QString path_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    bool running_ = false;
    bool changedMeanwhile_ = false;
};

}  // namespace ostrevane
