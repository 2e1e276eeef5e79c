/*
 * Keeps a simulated file system in containers keyed by the exact path string, without interpreting
 * separators or parent folders. The container holding a path decides its kind, and reads test
 * folders first, then special files, zero files and ordinary files. The failure switches are
 * consulted before a change touches stored files.
 */
#include "platform/memory/memory_file_system.h"

namespace ostrevane {

FileSystem::ReadResult MemoryFileSystem::ReadFile(const std::string& path, std::uint64_t maxBytes) {
    if (folders_.count(path)) return {ReadStatus::Unreadable, {}, "Is a directory", 0};
    if (const auto special = specialFiles_.find(path); special != specialFiles_.end()) {
        return {ReadStatus::Unreadable, {}, special->second, 0};
    }
    if (const auto zeros = zeroFiles_.find(path); zeros != zeroFiles_.end()) {
        // A file exactly at the limit is still read: with maxBytes 4, a size of 4 gives four zero
        // bytes, while 5 gives TooLarge with size 5 and nothing allocated.
        if (zeros->second > maxBytes) return {ReadStatus::TooLarge, {}, {}, zeros->second};
        return {ReadStatus::Ok, std::string(static_cast<std::size_t>(zeros->second), '\0'), {}, 0};
    }
    const auto file = files_.find(path);
    if (file == files_.end()) return {ReadStatus::Missing, {}, "No such file or directory", 0};
    if (unreadable_.count(path)) return {ReadStatus::Unreadable, {}, "Permission denied", 0};
    if (file->second.size() > maxBytes) {
        return {ReadStatus::TooLarge, {}, {}, file->second.size()};
    }
    return {ReadStatus::Ok, file->second, {}, 0};
}

FileSystem::WriteResult MemoryFileSystem::WriteFileAtomically(const std::string& path,
                                                              const std::string& bytes) {
    // Counted before any check, so Writes() includes refused attempts.
    ++writes_;
    if (nextWriteFailure_) {
        // The reason is copied out first because reset() destroys it; the failure is used up
        // whatever the path.
        const std::string reason = *nextWriteFailure_;
        nextWriteFailure_.reset();
        return {false, reason};
    }
    if (const auto failing = failingPaths_.find(path); failing != failingPaths_.end()) {
        return {false, failing->second};
    }
    // Renaming a new file over a folder fails; over an unreadable file it succeeds, and the
    // new file is an ordinary readable one.
    if (folders_.count(path)) return {false, "Is a directory"};
    if (const auto special = specialFiles_.find(path); special != specialFiles_.end()) {
        return {false, special->second};
    }
    files_[path] = bytes;
    unreadable_.erase(path);
    // Without this the zero file would keep shadowing the new bytes, as ReadFile looks there
    // first.
    zeroFiles_.erase(path);
    return {true, {}};
}

// Files here carry no access of their own.
FileSystem::WriteResult MemoryFileSystem::WriteCopyAtomically(const std::string& path,
                                                              const std::string& bytes,
                                                              const std::string& /*original*/) {
    return WriteFileAtomically(path, bytes);
}

// Removing a path that is not there also returns true; only a folder or a failing path is refused.
bool MemoryFileSystem::RemoveFile(const std::string& path) {
    if (folders_.count(path) || failingPaths_.count(path)) return false;
    files_.erase(path);
    unreadable_.erase(path);
    specialFiles_.erase(path);
    zeroFiles_.erase(path);
    return true;
}

bool MemoryFileSystem::Exists(const std::string& path) {
    return files_.count(path) > 0 || folders_.count(path) > 0 || specialFiles_.count(path) > 0 ||
           zeroFiles_.count(path) > 0;
}

FileSystem::WriteResult MemoryFileSystem::MoveFile(const std::string& from, const std::string& to) {
    for (const std::string& path : {from, to}) {
        if (const auto failing = failingPaths_.find(path); failing != failingPaths_.end()) {
            return {false, failing->second};
        }
    }
    // The target is checked before the source, so a missing source with an occupied target reports
    // "File exists", as does moving an existing path onto itself.
    if (Exists(to)) return {false, "File exists"};
    if (folders_.erase(from)) {
        folders_.insert(to);
        return {true, {}};
    }
    if (const auto special = specialFiles_.find(from); special != specialFiles_.end()) {
        specialFiles_[to] = special->second;
        specialFiles_.erase(from);
        return {true, {}};
    }
    if (const auto zeros = zeroFiles_.find(from); zeros != zeroFiles_.end()) {
        zeroFiles_[to] = zeros->second;
        zeroFiles_.erase(from);
        return {true, {}};
    }
    const auto file = files_.find(from);
    if (file == files_.end()) return {false, "No such file or directory"};
    files_[to] = file->second;
    files_.erase(file);
    // The unreadable mark is kept by path, so it has to move along with the bytes.
    if (unreadable_.erase(from)) unreadable_.insert(to);
    return {true, {}};
}

// Looks only at ordinary files and ignores the unreadable mark, so a test can inspect bytes that
// ReadFile refuses.
std::optional<std::string> MemoryFileSystem::Bytes(const std::string& path) const {
    const auto file = files_.find(path);
    if (file == files_.end()) return std::nullopt;
    return file->second;
}

}  // namespace ostrevane
