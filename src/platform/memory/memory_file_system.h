#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"

namespace ostrevane {

// Files kept in memory, path -> bytes, with switches a test sets to make the next write fail,
// a file unreadable, a path a folder or some other file that is not regular, or a file larger
// than it is worth holding.
class MemoryFileSystem : public FileSystem {
public:
    ReadResult ReadFile(const std::string& path, std::uint64_t maxBytes) override;
    WriteResult WriteFileAtomically(const std::string& path, const std::string& bytes) override;
    bool RemoveFile(const std::string& path) override;
    bool Exists(const std::string& path) override;
    WriteResult MoveFile(const std::string& from, const std::string& to) override;

    void Put(const std::string& path, const std::string& bytes) { files_[path] = bytes; }
    // The bytes of a file; nullopt when there is none.
    std::optional<std::string> Bytes(const std::string& path) const;
    // The next write fails with this reason and leaves every file as it was.
    void FailNextWrite(const std::string& reason) { nextWriteFailure_ = reason; }
    // Writes, removals and moves of `path` keep failing with this reason (a read-only folder).
    void FailChangesTo(const std::string& path, const std::string& reason) {
        failingPaths_[path] = reason;
    }
    // The file stays in place, but reading it fails with "Permission denied".
    void MakeUnreadable(const std::string& path) { unreadable_.insert(path); }
    void MakeReadable(const std::string& path) { unreadable_.erase(path); }
    void MakeFolder(const std::string& path) { folders_.insert(path); }
    // A FIFO, a device or a socket by that name: reading it and writing over it fail with
    // `reason`; it can be moved and removed.
    void MakeSpecialFile(const std::string& path, const std::string& reason) {
        specialFiles_[path] = reason;
    }
    // A file of `size` zero bytes that are not held here; reading it with a smaller limit gives
    // its size.
    void PutZeros(const std::string& path, std::uint64_t size) { zeroFiles_[path] = size; }
    bool IsFolder(const std::string& path) const { return folders_.count(path) > 0; }
    bool IsSpecialFile(const std::string& path) const { return specialFiles_.count(path) > 0; }
    int Writes() const { return writes_; }

private:
    std::map<std::string, std::string> files_;
    std::set<std::string> unreadable_;
    std::set<std::string> folders_;
    std::map<std::string, std::string> specialFiles_;
    std::map<std::string, std::uint64_t> zeroFiles_;
    std::map<std::string, std::string> failingPaths_;
    std::optional<std::string> nextWriteFailure_;
    int writes_ = 0;
};

}  // namespace ostrevane
