#pragma once

#include <sys/stat.h>

#include "platform/file_system.h"

namespace ostrevane {

// The files of the running program, through the system's calls on paths as bytes. Reads take the
// bytes of a regular file as they are; a write makes a new file beside the old one and renames it
// over it, so a file is replaced whole or not at all, keeping its permissions and its group.
class QtFileSystem : public FileSystem {
public:
    ReadResult ReadFile(const std::string& path, std::uint64_t maxBytes) override;
    WriteResult WriteFileAtomically(const std::string& path, const std::string& bytes) override;
    WriteResult WriteCopyAtomically(const std::string& path, const std::string& bytes,
                                    const std::string& original) override;
    bool RemoveFile(const std::string& path) override;
    bool Exists(const std::string& path) override;
    WriteResult MoveFile(const std::string& from, const std::string& to) override;

private:
    // `access`: the permissions and group the new file takes; nullptr for the default.
    static WriteResult Write(const std::string& path, const std::string& bytes,
                             const struct stat* access);
};

}  // namespace ostrevane
