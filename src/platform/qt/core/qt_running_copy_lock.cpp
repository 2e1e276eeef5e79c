#include "platform/qt/core/qt_running_copy_lock.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "start/running_copy.h"

namespace ostrevane {
namespace {

// `path` made absolute: relative paths are taken from the working folder.
std::string Absolute(const std::string& path) {
    if (path.starts_with('/')) return path;
    char* working = getcwd(nullptr, 0);
    if (working == nullptr) return path;
    std::string absolute = std::string(working) + "/" + path;
    free(working);
    return absolute;
}

// The list file as one name whatever path led to it: its folder with links and dots resolved,
// or as spelled (made absolute) while the folder does not exist yet. Done with the C library:
// std::filesystem would keep about 190 KiB more of libstdc++'s code resident in the GUI program
// for this one path.
std::string CanonicalListPath(const std::string& listFilePath) {
    const std::string absolute = Absolute(listFilePath);
    const std::size_t slash = absolute.rfind('/');
    if (slash == std::string::npos) return absolute;
    const std::string name = absolute.substr(slash + 1);
    std::string folder = absolute.substr(0, absolute.find_last_not_of('/', slash) + 1);
    if (char* resolved = realpath(folder.empty() ? "/" : folder.c_str(), nullptr)) {
        folder = resolved;
        free(resolved);
    }
    return folder + (folder.ends_with('/') ? "" : "/") + name;
}

// Makes the folders above the file at `path` that are missing, as `mkdir -p` would.
void MakeFoldersAbove(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0777);
    }
}

// Nobody but this user may reach what `info` describes.
bool PrivateToThisUser(const struct stat& info) {
    return info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// Opens a lock file at `path` and keeps it only when it is this user's regular file, private,
// with one link; -1 otherwise. Links are not followed and a FIFO does not block the open.
int OpenLockFile(const std::string& path, bool create) {
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
    const int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !PrivateToThisUser(info) ||
        info.st_nlink != 1) {
        close(fd);
        return -1;
    }
    return fd;
}

bool FitsASocketName(const std::string& path) {
    return path.size() < sizeof(sockaddr_un{}.sun_path);
}

}  // namespace

std::string RunningCopyKeyFor(const std::string& listFilePath) {
    return RunningCopyKey(CanonicalListPath(listFilePath));
}

std::string PrivateFallbackFolder(const std::string& base, bool create) {
    const std::string stem = base + "/ostrevane-" + std::to_string(geteuid());
    constexpr int kNames = 16;
    for (int i = 0; i < kNames; ++i) {
        const std::string folder = i == 0 ? stem : stem + "-" + std::to_string(i);
        struct stat info {};
        if (lstat(folder.c_str(), &info) != 0) {
            if (errno != ENOENT || !create) return {};
            if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
            if (lstat(folder.c_str(), &info) != 0) return {};
        }
        if (S_ISDIR(info.st_mode) && PrivateToThisUser(info)) return folder;
    }
    return {};
}

std::string TemporaryFolder() {
    const char* folder = getenv("TMPDIR");
    return folder != nullptr && folder[0] == '/' ? folder : kFallbackBase;
}

std::string RunningCopySocketPath(const std::string& key, const std::string& fallbackBase) {
    const std::string name = "/ostrevane-" + key + ".socket";
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        struct stat info {};
        const std::string path = runtime + name;
        if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && PrivateToThisUser(info) &&
            access(runtime, W_OK | X_OK) == 0 && FitsASocketName(path)) {
            return path;
        }
    }
    const std::string folder = PrivateFallbackFolder(fallbackBase, true);
    if (folder.empty() || !FitsASocketName(folder + name)) return {};
    return folder + name;
}

RunningCopyLock::RunningCopyLock(const std::string& listFilePath, bool create) {
    const std::string list = CanonicalListPath(listFilePath);
    if (create) MakeFoldersAbove(list);
    path_ = list + ".lock";
    fd_ = OpenLockFile(path_, create);
    if (fd_ >= 0) return;
    // No usable lock beside the list (none yet, a folder this user may not write, or a name
    // taken by something that is not this user's private file): the fallback folder's.
    const std::string folder = PrivateFallbackFolder(kFallbackBase, create);
    if (folder.empty()) return;
    path_ = folder + "/ostrevane-" + RunningCopyKeyFor(list) + ".lock";
    fd_ = OpenLockFile(path_, create);
}

RunningCopyLock::RunningCopyLock(int heldDescriptor) : fd_(heldDescriptor) {
    if (fd_ >= 0) fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

RunningCopyLock::~RunningCopyLock() {
    if (fd_ >= 0) close(fd_);
}

bool RunningCopyLock::TryTake() { return fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0; }

bool RunningCopyLock::Hold() const {
    // flock on an open file that already holds the lock succeeds again, and fails only when
    // someone else holds it.
    struct stat info {};
    return fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && PrivateToThisUser(info) &&
           flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

std::string RunningCopyLock::ListeningAt() const {
    if (fd_ < 0) return {};
    char buffer[PATH_MAX];
    const ssize_t got = pread(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) return {};
    const std::string text(buffer, static_cast<std::size_t>(got));
    // Written whole with its line end; anything else is still being written.
    if (text.back() != '\n' || text.find('\n') != text.size() - 1) return {};
    return text.substr(0, text.size() - 1);
}

bool RunningCopyLock::Announce(const std::string& socketPath) {
    const std::string line = socketPath + '\n';
    return fd_ >= 0 && ftruncate(fd_, 0) == 0 &&
           pwrite(fd_, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
}

int RunningCopyLock::KeepAcrossExec() {
    if (fd_ >= 0) fcntl(fd_, F_SETFD, 0);
    return fd_;
}

}  // namespace ostrevane
