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

}  // namespace

FileSystem::ReadResult QtFileSystem::ReadFile(const std::string& path) {
    // Read through the OS directly: its error number tells a missing file (a first run) from
    // one that is there but out of reach, which must never be taken for a first run.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {
            error == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, {}, ErrnoText(error)};
    }
    ReadResult result{ReadStatus::Ok, {}, {}};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result = {ReadStatus::Unreadable, {}, ErrnoText(errno)};
    } else if (S_ISDIR(info.st_mode)) {
        result = {ReadStatus::Unreadable, {}, ErrnoText(EISDIR)};
    } else {
        // One read into a buffer of the file's size, then a check for the end; a file that grew
        // meanwhile is read on to its end.
        result.bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t filled = 0;
        char more[4096];
        for (;;) {
            const bool full = filled == result.bytes.size();
            char* into = full ? more : result.bytes.data() + filled;
            const std::size_t room = full ? sizeof more : result.bytes.size() - filled;
            const ssize_t got = ::read(fd, into, room);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result = {ReadStatus::Unreadable, {}, ErrnoText(errno)};
                break;
            }
            if (got == 0) {
                result.bytes.resize(filled);
                break;
            }
            if (full) result.bytes.append(more, static_cast<std::size_t>(got));
            filled += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return result;
}

FileSystem::WriteResult QtFileSystem::WriteFileAtomically(const std::string& path,
                                                          const std::string& bytes) {
    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit(), keeping the old file's permissions. Qt 6.4's commit() can report success after
    // a short write (a full disk, a file-size limit), so every step is checked before it.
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
