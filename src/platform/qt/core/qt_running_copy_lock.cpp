#include "platform/qt/core/qt_running_copy_lock.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include "start/running_copy.h"

namespace ostrevane {
namespace {

// The list file as one name whatever path led to it: its folder with links resolved.
std::string CanonicalListPath(const std::string& listFilePath) {
    const std::filesystem::path list(listFilePath);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(list, error).parent_path();
    const std::filesystem::path resolved = std::filesystem::canonical(folder, error);
    return ((error ? folder : resolved) / list.filename()).string();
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
    if (create) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(list).parent_path(), ignored);
    }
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
