#pragma once

#include <cstdint>
#include <string>

namespace ostrevane {

// The files the program reads and writes. Every write replaces a file atomically: a reader
// sees the old contents or the new ones, never a mixture, and a failed write leaves the old
// file as it was.
class FileSystem {
public:
    // Only a regular file (or a symlink to one) is read. Anything else by that name, a folder, a
    // FIFO, a device or a socket, is Unreadable: it is there, but holds no bytes to take.
    enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        std::string bytes;
        std::string error;       // why the file could not be read
        std::uint64_t size = 0;  // the size of a file that is TooLarge
    };
    struct WriteResult {
        bool ok = false;
        std::string error;  // why the write failed; empty on success
    };

    virtual ~FileSystem() = default;
    // Reads the whole file, unless it holds more than `maxBytes`: then nothing is read and the
    // result is TooLarge with the file's size.
    virtual ReadResult ReadFile(const std::string& path, std::uint64_t maxBytes) = 0;
    // A path that names something other than a regular file is never written through or over.
    virtual WriteResult WriteFileAtomically(const std::string& path, const std::string& bytes) = 0;
    // Writes `path` as WriteFileAtomically does, giving it the access `original` has where the
    // platform keeps access per file: a copy of a private file is just as private.
    virtual WriteResult WriteCopyAtomically(const std::string& path, const std::string& bytes,
                                            const std::string& original) = 0;
    // Deletes the file; a file that is already gone counts as deleted.
    virtual bool RemoveFile(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // Renames a file or folder within its folder; never replaces anything already at `to`.
    virtual WriteResult MoveFile(const std::string& from, const std::string& to) = 0;
};

}  // namespace ostrevane
