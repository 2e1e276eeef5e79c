#include "platform/qt/qt_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ostrevane {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

QString ToQtPath(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

FileSystem::WriteResult Failed(const QSaveFile& file) {
    return {false, file.errorString().toStdString()};
}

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
// may. QSaveFile copies the permissions but leaves the file in the user's primary group. A group
// the user is not in cannot be given; the file's group then gets no more than everyone else had,
// since its members had only that before.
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

FileSystem::WriteResult QtFileSystem::Write(const std::string& path, const std::string& bytes,
                                            const struct stat* access) {
    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit(). Qt 6.4's commit() can report success after a short write (a full disk, a
    // file-size limit), so every step is checked before it. QSaveFile follows a symlink and
    // renames its new file over the target: a FIFO or a device at the end of one would be
    // replaced, so the callers leave anything but a regular file alone.
    QSaveFile file(ToQtPath(path));
    if (!file.open(QIODevice::WriteOnly)) return Failed(file);
    // Before a byte is written, so that the new file is never readable by more people than the
    // one it stands for.
    if (access) TakeAccess(file.handle(), *access);
    const auto size = static_cast<qint64>(bytes.size());
    const qint64 written = file.write(bytes.data(), size);
    if (written != size || !file.flush() || file.error() != QFileDevice::NoError) {
        WriteResult result = Failed(file);
        if (file.error() == QFileDevice::NoError || result.error.empty()) {
            result.error = "only " + std::to_string(written < 0 ? 0 : written) + " of " +
                           std::to_string(size) + " bytes could be written";
        }
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) return Failed(file);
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
