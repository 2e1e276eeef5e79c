#include "platform/qt/system/qt_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ostrevane {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

std::string NotARegularFile(mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? nullptr
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "something";
    if (kind == nullptr) return ErrnoText(EISDIR);
    return std::string("Is ") + kind + ", not a regular file";
}

// Reads an open regular file of `expected` bytes: one read into a buffer of that size, then a
// check for the end. A file that grew meanwhile is read on to its end, but never past
// `maxBytes`.
FileSystem::ReadResult ReadRegularFile(int fd, std::size_t expected, std::uint64_t maxBytes) {
    using Status = FileSystem::ReadStatus;
    FileSystem::ReadResult result{Status::Ok, std::string(expected, '\0'), {}, 0};
    std::size_t filled = 0;
    char more[4096];
    for (;;) {
        const bool full = filled == result.bytes.size();
        char* into = full ? more : result.bytes.data() + filled;
        const std::size_t room = full ? sizeof more : result.bytes.size() - filled;
        const ssize_t got = ::read(fd, into, room);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {Status::Unreadable, {}, ErrnoText(errno), 0};
        if (got == 0) {
            result.bytes.resize(filled);
            return result;
        }
        filled += static_cast<std::size_t>(got);
        if (filled > maxBytes) return {Status::TooLarge, {}, {}, filled};
        if (full) result.bytes.append(more, static_cast<std::size_t>(got));
    }
}

// Gives the new file behind `fd` the permissions and the group of `access`, as far as this user
// may: a new file is made in the user's primary group. A group the user is not in cannot be given;
// the file's group then gets no more than everyone else had, since its members had only that
// before.
void TakeAccess(int fd, const struct stat& access) {
    mode_t mode = access.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    struct stat own {};
    if (::fchown(fd, static_cast<uid_t>(-1), access.st_gid) != 0 &&
        (::fstat(fd, &own) != 0 || own.st_gid != access.st_gid)) {
        const mode_t othersAsGroup = (mode & S_IRWXO) << 3;
        mode = (mode & ~S_IRWXG) | (mode & othersAsGroup);
    }
    ::fchmod(fd, mode);
}

}  // namespace

FileSystem::ReadResult QtFileSystem::ReadFile(const std::string& path, std::uint64_t maxBytes) {
    // Read through the OS directly: its error number tells a missing file (a first run) from
    // one that is there but out of reach, which must never be taken for a first run. O_NONBLOCK
    // keeps the open of a FIFO from waiting for a writer; the type is then checked on the open
    // descriptor, so nothing but a regular file is ever read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO) {
            // A socket cannot be opened at all; say what it is rather than "no such device".
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
                return {ReadStatus::Unreadable, {}, NotARegularFile(info.st_mode), 0};
            }
        }
        return {error == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable,
                {},
                ErrnoText(error),
                0};
    }
    ReadResult result{ReadStatus::Ok, {}, {}, 0};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result = {ReadStatus::Unreadable, {}, ErrnoText(errno), 0};
    } else if (!S_ISREG(info.st_mode)) {
        result = {ReadStatus::Unreadable, {}, NotARegularFile(info.st_mode), 0};
    } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        result = {ReadStatus::TooLarge, {}, {}, static_cast<std::uint64_t>(info.st_size)};
    } else {
        result = ReadRegularFile(fd, static_cast<std::size_t>(info.st_size), maxBytes);
    }
    ::close(fd);
    return result;
}

FileSystem::WriteResult QtFileSystem::WriteFileAtomically(const std::string& path,
                                                          const std::string& bytes) {
    // A file written over keeps its own access; a new one gets the usual default.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Write(path, bytes, nullptr);
    if (!S_ISREG(info.st_mode)) return {false, NotARegularFile(info.st_mode)};
    return Write(path, bytes, &info);
}

FileSystem::WriteResult QtFileSystem::WriteCopyAtomically(const std::string& path,
                                                          const std::string& bytes,
                                                          const std::string& original) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return {false, NotARegularFile(info.st_mode)};
    }
    // An original that cannot be looked at gives a copy for its owner alone.
    struct stat access {};
    if (::stat(original.c_str(), &access) != 0) {
        access.st_mode = S_IFREG | S_IRUSR | S_IWUSR;
        access.st_gid = ::getegid();
    }
    return Write(path, bytes, &access);
}

// The mode open() gives a new file: 0666 less the umask, read without setting it, which would
// race with any other thread that makes a file.
mode_t NewFileMode() {
    unsigned mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
        }
        std::fclose(status);
    }
    return static_cast<mode_t>(0666 & ~mask);
}

// The file a write replaces: where `path` is a symlink, the file it leads to, so that a list kept
// elsewhere and linked into place stays where it is and the link stays a link.
std::string WriteTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Writes all of `bytes` to `fd`; the error text, or "" once every byte is written.
std::string WriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t got = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const std::string why = got < 0 ? ErrnoText(errno) + ": " : std::string();
            return why + "only " + std::to_string(written) + " of " + std::to_string(bytes.size()) +
                   " bytes could be written";
        }
        written += static_cast<std::size_t>(got);
    }
    return {};
}

FileSystem::WriteResult QtFileSystem::Write(const std::string& path, const std::string& bytes,
                                            const struct stat* access) {
    // A new file is written beside the target and renamed over it once every byte is written and
    // on the disk, so the target holds the old list or the new one, never a part. Paths are the
    // bytes they are: a folder whose name is not UTF-8 is written like any other.
    const std::string target = WriteTarget(path);
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return {false, ErrnoText(errno)};
    // Before a byte is written, so that the new file is never readable by more people than the
    // one it stands for.
    if (access) {
        TakeAccess(fd, *access);
    } else {
        ::fchmod(fd, NewFileMode());
    }
    std::string error = WriteAll(fd, bytes);
    if (error.empty() && ::fsync(fd) != 0) error = ErrnoText(errno);
    if (::close(fd) != 0 && error.empty()) error = ErrnoText(errno);
    if (error.empty() && ::rename(temporary.c_str(), target.c_str()) != 0) error = ErrnoText(errno);
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return {false, error};
    }
    return {true, {}};
}

bool QtFileSystem::RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool QtFileSystem::Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

FileSystem::WriteResult QtFileSystem::MoveFile(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes "never replace" part of the rename itself, with no window between a
    // check and the move.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {true, {}};
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without RENAME_NOREPLACE: check, then rename.
        if (Exists(to)) return {false, ErrnoText(EEXIST)};
        if (::rename(from.c_str(), to.c_str()) == 0) return {true, {}};
        error = errno;
    }
    return {false, ErrnoText(error)};
}

}  // namespace ostrevane
