#pragma once

// The contract of file_system.h, written once. Each platform's test program instantiates it for
// the in-memory stand-in that every test of the logic drives and for its own layer on real
// files.
//
// An implementation type gives the fixture:
//   Files()            the FileSystem
//   Path(name)         a path named `name` in a folder of its own, that is not there yet
//   MakeFolder(path)   makes a folder
//   kName              the implementation's name in the tests' names

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/contracts/contract_names.h"
#include "platform/file_system.h"
#include "platform/memory/memory_file_system.h"

namespace ostrevane::file_system_contract {

class MemoryFiles {
public:
    static constexpr const char* kName = "Memory";
    FileSystem& Files() { return files_; }
    std::string Path(const std::string& name) const { return "/contract/" + name; }
    void MakeFolder(const std::string& path) { files_.MakeFolder(path); }

private:
    MemoryFileSystem files_;
};

template <typename Implementation>
class FileSystemContract : public testing::Test {
protected:
    FileSystem& Files() { return implementation.Files(); }
    std::string Path(const std::string& name) const { return implementation.Path(name); }
    // The file's bytes, or a text that says why there are none.
    std::string Read(const std::string& path, std::uint64_t maxBytes = 1 << 20) {
        const FileSystem::ReadResult read = Files().ReadFile(path, maxBytes);
        switch (read.status) {
            case FileSystem::ReadStatus::Ok:
                return read.bytes;
            case FileSystem::ReadStatus::Missing:
                return "<missing>";
            case FileSystem::ReadStatus::Unreadable:
                return "<unreadable>";
            case FileSystem::ReadStatus::TooLarge:
                return "<too large: " + std::to_string(read.size) + ">";
        }
        return "<?>";
    }

    Implementation implementation;
};

TYPED_TEST_SUITE_P(FileSystemContract);

TYPED_TEST_P(FileSystemContract, AWriteReplacesTheWholeFileWithExactlyItsBytes) {
    const std::string path = this->Path("Progams.lst");
    EXPECT_EQ(this->Read(path), "<missing>");
    EXPECT_FALSE(this->Files().Exists(path));

    // Line ends, a NUL and a byte above 127 as they are.
    const char raw[] = "\"A\",\"/bin/a\",0\r\n\"\xe9\",\"b\0c\",1\r\n";
    const std::string bytes(raw, sizeof raw - 1);
    ASSERT_TRUE(this->Files().WriteFileAtomically(path, bytes).ok);
    EXPECT_TRUE(this->Files().Exists(path));
    EXPECT_EQ(this->Read(path), bytes);
    // A shorter file leaves nothing of the longer one behind.
    ASSERT_TRUE(this->Files().WriteFileAtomically(path, "x").ok);
    EXPECT_EQ(this->Read(path), "x");
    ASSERT_TRUE(this->Files().WriteFileAtomically(path, "").ok);
    EXPECT_EQ(this->Read(path), "");
    EXPECT_TRUE(this->Files().Exists(path)) << "an empty file is still a file";
}

TYPED_TEST_P(FileSystemContract, AFileLargerThanTheLimitIsNotReadAndTellsItsSize) {
    const std::string path = this->Path("large");
    ASSERT_TRUE(this->Files().WriteFileAtomically(path, std::string(100, 'x')).ok);
    EXPECT_EQ(this->Read(path, 99), "<too large: 100>");
    EXPECT_EQ(this->Read(path, 100), std::string(100, 'x'));
}

// A folder by that name is there but holds no bytes to take, and is never written over.
TYPED_TEST_P(FileSystemContract, AFolderIsUnreadableAndNeverWrittenOver) {
    const std::string path = this->Path("folder");
    this->implementation.MakeFolder(path);
    EXPECT_TRUE(this->Files().Exists(path));
    EXPECT_EQ(this->Read(path), "<unreadable>");
    const FileSystem::WriteResult write = this->Files().WriteFileAtomically(path, "bytes");
    EXPECT_FALSE(write.ok);
    EXPECT_FALSE(write.error.empty()) << "a failed write says why";
    EXPECT_EQ(this->Read(path), "<unreadable>") << "the folder is still there";
}

TYPED_TEST_P(FileSystemContract, AMoveNeverReplacesWhatIsAlreadyThere) {
    const std::string from = this->Path("Progams.lst");
    const std::string to = this->Path("Progams.lst.bak");
    ASSERT_TRUE(this->Files().WriteFileAtomically(from, "new").ok);
    ASSERT_TRUE(this->Files().WriteFileAtomically(to, "old").ok);
    const FileSystem::WriteResult refused = this->Files().MoveFile(from, to);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(this->Read(from), "new");
    EXPECT_EQ(this->Read(to), "old");

    ASSERT_TRUE(this->Files().RemoveFile(to));
    EXPECT_TRUE(this->Files().MoveFile(from, to).ok);
    EXPECT_EQ(this->Read(from), "<missing>");
    EXPECT_EQ(this->Read(to), "new");
    EXPECT_FALSE(this->Files().MoveFile(from, this->Path("elsewhere")).ok) << "nothing to move";
}

TYPED_TEST_P(FileSystemContract, RemovingAFileThatIsGoneCountsAsRemoved) {
    const std::string path = this->Path("Progams.lst");
    ASSERT_TRUE(this->Files().WriteFileAtomically(path, "bytes").ok);
    EXPECT_TRUE(this->Files().RemoveFile(path));
    EXPECT_FALSE(this->Files().Exists(path));
    EXPECT_TRUE(this->Files().RemoveFile(path));
}

REGISTER_TYPED_TEST_SUITE_P(FileSystemContract, AWriteReplacesTheWholeFileWithExactlyItsBytes,
                            AFileLargerThanTheLimitIsNotReadAndTellsItsSize,
                            AFolderIsUnreadableAndNeverWrittenOver,
                            AMoveNeverReplacesWhatIsAlreadyThere,
                            RemovingAFileThatIsGoneCountsAsRemoved);

}  // namespace ostrevane::file_system_contract
