#pragma once

#include "platform/file_system.h"

namespace ostrevane {

// The files on a Windows disk, through the ANSI file functions: paths are the program's bytes
// in the system's code page. A write goes to a new file beside the target and is moved over it
// in one step, written through to the disk, so the target holds the old bytes or the new ones.
class Win32FileSystem : public FileSystem {
public:
    ReadResult ReadFile(const std::string& path, std::uint64_t maxBytes) override;
    WriteResult WriteFileAtomically(const std::string& path, const std::string& bytes) override;
    WriteResult WriteCopyAtomically(const std::string& path, const std::string& bytes,
                                    const std::string& original) override;
    bool RemoveFile(const std::string& path) override;
    bool Exists(const std::string& path) override;
    WriteResult MoveFile(const std::string& from, const std::string& to) override;
};

}  // namespace ostrevane
