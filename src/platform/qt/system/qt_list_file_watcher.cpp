#include "platform/qt/system/qt_list_file_watcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

namespace ostrevane {

namespace {

// What changes a file's bytes or its standing under its name, and what changes a folder's names.
constexpr std::uint32_t kFileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

QtListFileWatcher::QtListFileWatcher(std::string path, std::function<void()> changed)
    : file_{std::move(path), kFileEvents},
      folder_{FolderOf(file_.path), kFolderEvents},
      changed_(std::move(changed)),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &QtListFileWatcher::Settled);
    // Without inotify (no descriptors left, a kernel without it) the list is simply not
    // followed; it is still read again before every save.
    if (inotify_ < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QtListFileWatcher::EventsArrived);
    Watch();
}

QtListFileWatcher::~QtListFileWatcher() {
    notifier_.reset();
    if (inotify_ >= 0) ::close(inotify_);
}

std::optional<QtListFileWatcher::FileId> QtListFileWatcher::IdOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

void QtListFileWatcher::Watch() {
    if (inotify_ < 0) return;
    Follow(folder_);
    Follow(file_);
}

// inotify watches a file, not a name. A file replaced by a rename stays watched while anything
// keeps it (another hard link, a process that holds it open), and changes to the file that now
// has the name would go unseen; so the watch is moved whenever the name names another file.
void QtListFileWatcher::Follow(Followed& followed) {
    const std::optional<FileId> now = IdOf(followed.path);
    if (followed.watch >= 0 && now && now == followed.id) return;
    // A watch whose file is gone was ended by the kernel already; removing it again only fails.
    if (followed.watch >= 0) ::inotify_rm_watch(inotify_, followed.watch);
    followed.watch = -1;
    followed.id = now;
    if (now) followed.watch = ::inotify_add_watch(inotify_, followed.path.c_str(), followed.events);
}

void QtListFileWatcher::EventsArrived() {
    // Which event it was does not matter: every one is a reason to look again.
    alignas(inotify_event) char events[4096];
    while (::read(inotify_, events, sizeof events) > 0 || errno == EINTR) {
    }
    // The watch moves to whatever now has the name before anything else can change it.
    Watch();
    if (running_) {
        changedMeanwhile_ = true;
    } else {
        settle_.start();
    }
}

void QtListFileWatcher::Settled() {
    running_ = true;
    Watch();
    changed_();
    running_ = false;
    Watch();
    if (std::exchange(changedMeanwhile_, false)) settle_.start();
}

}  // namespace ostrevane
