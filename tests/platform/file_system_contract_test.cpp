// The contract of file_system.h, written once and run over each implementation: the in-memory
// stand-in that every test of the logic drives, and the Qt layer on real files.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <type_traits>

#include "platform/memory/memory_file_system.h"
#include "platform/qt/qt_file_system.h"

namespace ostrevane {
namespace {

// Gives the fixture the three calls it needs, Files, Path and MakeFolder, over an in-memory file
// system. The fixture holds one of these by value, so each test has files of its own.
class MemoryFiles {
public:
    FileSystem& Files() { return files_; }
    // Just a prefix: this class makes no folder of that name, so a write below it has to work
    // without one.
    std::string Path(const std::string& name) const { return "/contract/" + name; }
    void MakeFolder(const std::string& path) { files_.MakeFolder(path); }

private:
    MemoryFileSystem files_;
};

// Real files in a temporary folder.
class QtFiles {
public:
    FileSystem& Files() { return files_; }
    std::string Path(const std::string& name) const {
        return folder_.filePath(QString::fromStdString(name)).toStdString();
    }
    // A fatal assertion needs a function that returns void, and it leaves only that function:
    // after a failed mkdir the calling test still runs on.
    void MakeFolder(const std::string& path) {
        ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path)));
    }

private:
    // Its destructor removes the folder with whatever the test left in it. Being declared first,
    // it goes after files_.
    QTemporaryDir folder_;
    QtFileSystem files_;
};

// GoogleTest builds a new fixture for each test and each implementation, so no test sees another's
// files. The base class of a typed test depends on the template parameter, which is why the test
// bodies reach these members through this->.
template <typename Implementation>
class FileSystemContract : public testing::Test {
protected:
    FileSystem& Files() { return implementation.Files(); }
    std::string Path(const std::string& name) const { return implementation.Path(name); }
    // The file's bytes, or a text that says why there are none.
    std::string Read(const std::string& path, std::uint64_t maxBytes = 1 << 20) {
        // Folding status and bytes into one text lets a single comparison check both: a missing
        // file gives "<missing>" and cannot pass for an empty one, which gives "".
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

    // Not hidden behind a helper like Files() and Path(): the folder test calls MakeFolder on it
    // directly.
    Implementation implementation;
};

using Implementations = testing::Types<MemoryFiles, QtFiles>;
// GoogleTest asks this class for the name of each type and puts it in the suite's name, as in
// FileSystemContract/Memory.
class ImplementationNames {
public:
    template <typename Implementation>
    static std::string GetName(int) {
        // Whatever is not MemoryFiles is called "Qt", so a third implementation needs a branch of
        // its own here.
        return std::is_same_v<Implementation, MemoryFiles> ? "Memory" : "Qt";
    }
};
TYPED_TEST_SUITE(FileSystemContract, Implementations, ImplementationNames);

TYPED_TEST(FileSystemContract, AWriteReplacesTheWholeFileWithExactlyItsBytes) {
    const std::string path = this->Path("Progams.lst");
    EXPECT_EQ(this->Read(path), "<missing>");
    EXPECT_FALSE(this->Files().Exists(path));

    // Line ends, a NUL and a byte above 127 as they are.
    const char raw[] = "\"A\",\"/bin/a\",0\r\n\"\xe9\",\"b\0c\",1\r\n";
    // The length is given because the NUL inside the text would otherwise end the string there;
    // one is taken off for the NUL that closes the literal.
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

TYPED_TEST(FileSystemContract, AFileLargerThanTheLimitIsNotReadAndTellsItsSize) {
    const std::string path = this->Path("large");
    ASSERT_TRUE(this->Files().WriteFileAtomically(path, std::string(100, 'x')).ok);
    // The limit itself is still allowed: 100 bytes are refused at 99 and read whole at 100.
    EXPECT_EQ(this->Read(path, 99), "<too large: 100>");
    EXPECT_EQ(this->Read(path, 100), std::string(100, 'x'));
}

// A folder by that name is there but holds no bytes to take, and is never written over.
TYPED_TEST(FileSystemContract, AFolderIsUnreadableAndNeverWrittenOver) {
    const std::string path = this->Path("folder");
    this->implementation.MakeFolder(path);
    EXPECT_TRUE(this->Files().Exists(path));
    EXPECT_EQ(this->Read(path), "<unreadable>");
    const FileSystem::WriteResult write = this->Files().WriteFileAtomically(path, "bytes");
    EXPECT_FALSE(write.ok);
    EXPECT_FALSE(write.error.empty()) << "a failed write says why";
    EXPECT_EQ(this->Read(path), "<unreadable>") << "the folder is still there";
}

TYPED_TEST(FileSystemContract, AMoveNeverReplacesWhatIsAlreadyThere) {
    const std::string from = this->Path("Progams.lst");
    const std::string to = this->Path("Progams.lst.bak");
    ASSERT_TRUE(this->Files().WriteFileAtomically(from, "new").ok);
    ASSERT_TRUE(this->Files().WriteFileAtomically(to, "old").ok);
    // The target exists, so the move must fail, and both files are read afterwards: a refusal may
    // not cost either of them.
    const FileSystem::WriteResult refused = this->Files().MoveFile(from, to);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(this->Read(from), "new");
    EXPECT_EQ(this->Read(to), "old");

    // With the target gone the same move succeeds, so it was the target that stood in the way.
    ASSERT_TRUE(this->Files().RemoveFile(to));
    EXPECT_TRUE(this->Files().MoveFile(from, to).ok);
    EXPECT_EQ(this->Read(from), "<missing>");
    EXPECT_EQ(this->Read(to), "new");
    EXPECT_FALSE(this->Files().MoveFile(from, this->Path("elsewhere")).ok) << "nothing to move";
}

TYPED_TEST(FileSystemContract, RemovingAFileThatIsGoneCountsAsRemoved) {
    const std::string path = this->Path("Progams.lst");
    ASSERT_TRUE(this->Files().WriteFileAtomically(path, "bytes").ok);
    EXPECT_TRUE(this->Files().RemoveFile(path));
    EXPECT_FALSE(this->Files().Exists(path));
    EXPECT_TRUE(this->Files().RemoveFile(path));
}

}  // namespace
}  // namespace ostrevane
