#pragma once

#include <string>

namespace ostrevane {

// The files the program reads and writes. Every write replaces a file atomically: a reader
// sees the old contents or the new ones, never a mixture, and a failed write leaves the old
// file as it was.
class FileSystem {
public:
    enum class ReadStatus { Ok, Missing, Unreadable };
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        std::string bytes;
        std::string error;  // why the file could not be read
    };
    struct WriteResult {
        bool ok = false;
        std::string error;  // why the write failed; empty on success
    };

    virtual ~FileSystem() = default;
    virtual ReadResult ReadFile(const std::string& path) = 0;
    virtual WriteResult WriteFileAtomically(const std::string& path, const std::string& bytes) = 0;
    // Deletes the file; a file that is already gone counts as deleted.
    virtual bool RemoveFile(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // Renames a file or folder within its folder; never replaces anything already at `to`.
    virtual WriteResult MoveFile(const std::string& from, const std::string& to) = 0;
};

}  // namespace ostrevane
