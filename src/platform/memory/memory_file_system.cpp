#include "platform/memory/memory_file_system.h"

namespace ostrevane {

FileSystem::ReadResult MemoryFileSystem::ReadFile(const std::string& path) {
    if (folders_.count(path)) return {ReadStatus::Unreadable, {}, "Is a directory"};
    const auto file = files_.find(path);
    if (file == files_.end()) return {ReadStatus::Missing, {}, "No such file or directory"};
    if (unreadable_.count(path)) return {ReadStatus::Unreadable, {}, "Permission denied"};
    return {ReadStatus::Ok, file->second, {}};
}

FileSystem::WriteResult MemoryFileSystem::WriteFileAtomically(const std::string& path,
                                                              const std::string& bytes) {
    ++writes_;
    if (nextWriteFailure_) {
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
    files_[path] = bytes;
    unreadable_.erase(path);
    return {true, {}};
}

bool MemoryFileSystem::RemoveFile(const std::string& path) {
    if (folders_.count(path) || failingPaths_.count(path)) return false;
    files_.erase(path);
    unreadable_.erase(path);
    return true;
}

bool MemoryFileSystem::Exists(const std::string& path) {
    return files_.count(path) > 0 || folders_.count(path) > 0;
}

FileSystem::WriteResult MemoryFileSystem::MoveFile(const std::string& from, const std::string& to) {
    for (const std::string& path : {from, to}) {
        if (const auto failing = failingPaths_.find(path); failing != failingPaths_.end()) {
            return {false, failing->second};
        }
    }
    if (Exists(to)) return {false, "File exists"};
    if (folders_.erase(from)) {
        folders_.insert(to);
        return {true, {}};
    }
    const auto file = files_.find(from);
    if (file == files_.end()) return {false, "No such file or directory"};
    files_[to] = file->second;
    files_.erase(file);
    if (unreadable_.erase(from)) unreadable_.insert(to);
    return {true, {}};
}

std::optional<std::string> MemoryFileSystem::Bytes(const std::string& path) const {
    const auto file = files_.find(path);
    if (file == files_.end()) return std::nullopt;
    return file->second;
}

}  // namespace ostrevane
