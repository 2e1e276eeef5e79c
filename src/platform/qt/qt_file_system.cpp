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
    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit(), keeping the old file's permissions. Qt 6.4's commit() can report success after
    // a short write (a full disk, a file-size limit), so every step is checked before it.
    // QSaveFile follows a symlink and renames its new file over the target: a FIFO or a device
    // at the end of one would be replaced, so anything but a regular file is left alone.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return {false, NotARegularFile(info.st_mode)};
    }
    QSaveFile file(ToQtPath(path));
    if (!file.open(QIODevice::WriteOnly)) return Failed(file);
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
