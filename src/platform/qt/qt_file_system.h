#pragma once

#include "platform/file_system.h"

namespace ostrevane {

// The files of the running program. Reads take the bytes of a regular file as they are; writes
// go through QSaveFile, so a file is replaced whole or not at all.
class QtFileSystem : public FileSystem {
public:
    ReadResult ReadFile(const std::string& path, std::uint64_t maxBytes) override;
    WriteResult WriteFileAtomically(const std::string& path, const std::string& bytes) override;
    bool RemoveFile(const std::string& path) override;
    bool Exists(const std::string& path) override;
    WriteResult MoveFile(const std::string& from, const std::string& to) override;
};

}  // namespace ostrevane
