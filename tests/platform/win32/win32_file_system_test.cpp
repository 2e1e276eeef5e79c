/*
 * Runs the Win32 file layer against real files in a temporary folder and checks both what each
 * call returns and what is left on disk. The fixture pairs a folder with the layer under test.
 * Tests set up and inspect files mostly through separate helpers, so an error in the layer's own
 * reading or writing cannot hide itself. Refused operations are followed by a look at the old
 * contents, and the write tests also list the folder to catch stray files.
 */
#include "platform/win32/win32_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "list/list_file.h"
#include "platform/win32/win32_test_folder.h"

// <windows.h> names MoveFileA as MoveFile; here MoveFile is the interface's own operation.
#undef MoveFile

namespace ostrevane {
namespace {

using win32_test::ReadBytes;
using win32_test::TestFolder;
using win32_test::WriteBytes;
using ReadStatus = FileSystem::ReadStatus;

// Every byte value, the list file's CR LF and quotes among them: nothing is translated.
std::string AllBytes() {
    std::string bytes = "\"Editor\",\"C:\\Tools\\ed.exe\",1\r\n";
    // The counter is an int because a char could not reach 256 and the loop would not end. The
    // zero byte is appended like the others, so the result is 30 + 256 = 286 bytes long.
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}

// Lists one level only, subfolders included by name. The iteration order is unspecified, so a
// caller that expects more than one name would have to sort first.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// GoogleTest builds a new fixture for each test, so no test sees files left by another.
class Win32FileSystemTest : public ::testing::Test {
protected:
    TestFolder folder_;
    Win32FileSystem files_;
};

TEST_F(Win32FileSystemTest, WritesReplaceTheFileWholeAndLeaveNothingBeside) {
    const std::string path = folder_.Path("Progams.lst");
    ASSERT_TRUE(files_.WriteFileAtomically(path, "old contents that are longer").ok);
    const FileSystem::WriteResult written = files_.WriteFileAtomically(path, AllBytes());
    ASSERT_TRUE(written.ok) << written.error;

    const FileSystem::ReadResult read = files_.ReadFile(path, kMaxListFileBytes);
    EXPECT_EQ(read.status, ReadStatus::Ok);
    EXPECT_EQ(read.bytes, AllBytes());
    EXPECT_EQ(NamesIn(folder_.Path()), std::vector<std::string>{"Progams.lst"});

    // Going from 286 bytes to none shows that no tail of the earlier contents survives a shorter
    // write.
    ASSERT_TRUE(files_.WriteFileAtomically(path, "").ok);
    EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(Win32FileSystemTest, AFailedWriteKeepsWhatWasThereAndSaysWhy) {
    // A folder cannot be replaced by a file: the move fails after the new bytes are written.
    const std::string taken = folder_.Path("taken");
    ASSERT_TRUE(CreateDirectoryA(taken.c_str(), nullptr));
    // A file inside lets the test see that the folder kept its contents, not just its name.
    WriteBytes(taken + "\\inside.txt", "kept");

    const FileSystem::WriteResult overFolder = files_.WriteFileAtomically(taken, "new");
    EXPECT_FALSE(overFolder.ok);
    EXPECT_FALSE(overFolder.error.empty());
    EXPECT_EQ(ReadBytes(taken + "\\inside.txt"), "kept");
    EXPECT_EQ(NamesIn(folder_.Path()), std::vector<std::string>{"taken"})
        << "the new file is removed again";

    // Here the parent folder does not exist, so there is nowhere to put the file at all.
    const FileSystem::WriteResult noFolder =
        files_.WriteFileAtomically(folder_.Path("missing") + "\\Progams.lst", "new");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_FALSE(noFolder.error.empty());
}

// Wine would replace a read-only file and drop its mark, where Windows refuses: the layer
// refuses on both, so the list is never rewritten behind the user's back.
TEST_F(Win32FileSystemTest, AReadOnlyFileIsNeitherReplacedNorUnmarked) {
    const std::string path = folder_.Path("Progams.lst");
    WriteBytes(path, "kept");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));

    const FileSystem::WriteResult refused = files_.WriteFileAtomically(path, "new");
    // The attributes must be read before the next line resets them, or the check for the read-only
    // mark would always fail. No ASSERT may come between the two, since it would return with the
    // file still read-only.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // so the folder can be removed
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "the file is read-only");
    EXPECT_EQ(ReadBytes(path), "kept");
    EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(NamesIn(folder_.Path()), std::vector<std::string>{"Progams.lst"});
}

TEST_F(Win32FileSystemTest, AMissingFileIsToldFromOneThatCannotBeRead) {
    const FileSystem::ReadResult missing =
        files_.ReadFile(folder_.Path("Progams.lst"), kMaxListFileBytes);
    EXPECT_EQ(missing.status, ReadStatus::Missing);
    // Windows has separate error codes for a missing file and a missing folder on the way to it;
    // both must come out as Missing.
    EXPECT_EQ(
        files_.ReadFile(folder_.Path("no folder") + "\\Progams.lst", kMaxListFileBytes).status,
        ReadStatus::Missing);

    ASSERT_TRUE(CreateDirectoryA(folder_.Path("a folder").c_str(), nullptr));
    const FileSystem::ReadResult folder =
        files_.ReadFile(folder_.Path("a folder"), kMaxListFileBytes);
    EXPECT_EQ(folder.status, ReadStatus::Unreadable);
    EXPECT_FALSE(folder.error.empty());
}

TEST_F(Win32FileSystemTest, OnlyADiskFileWithinTheLimitIsRead) {
    const std::string path = folder_.Path("Progams.lst");
    WriteBytes(path, "fourteen bytes");
    // The limit is inclusive: 14 bytes pass a limit of 14 and fail one of 13. The refusal still
    // gives the real size, but no bytes, so a cut-off list cannot be taken for a whole one.
    EXPECT_EQ(files_.ReadFile(path, 14).bytes, "fourteen bytes");
    const FileSystem::ReadResult tooLarge = files_.ReadFile(path, 13);
    EXPECT_EQ(tooLarge.status, ReadStatus::TooLarge);
    EXPECT_EQ(tooLarge.size, 14u);
    EXPECT_TRUE(tooLarge.bytes.empty());

    // The null device opens like a file and reads as empty: it must not pass for an empty list.
    const FileSystem::ReadResult device = files_.ReadFile("NUL", kMaxListFileBytes);
    EXPECT_EQ(device.status, ReadStatus::Unreadable);
    EXPECT_FALSE(device.error.empty());
}

TEST_F(Win32FileSystemTest, RemovesAndFindsFiles) {
    const std::string path = folder_.Path("Progams.lst");
    WriteBytes(path, "x");
    EXPECT_TRUE(files_.Exists(path));
    EXPECT_TRUE(files_.RemoveFile(path));
    EXPECT_FALSE(files_.Exists(path));
    EXPECT_TRUE(files_.RemoveFile(path)) << "a file already gone counts as removed";
    EXPECT_TRUE(files_.Exists(folder_.Path())) << "a folder exists too";
}

TEST_F(Win32FileSystemTest, MovesNeverReplaceAnything) {
    const std::string from = folder_.Path("Progams.lst");
    const std::string to = folder_.Path("Progams.lst.bad");
    WriteBytes(from, "list");
    ASSERT_TRUE(files_.MoveFile(from, to).ok);
    EXPECT_FALSE(files_.Exists(from));
    EXPECT_EQ(ReadBytes(to), "list");

    // The first move took the source away, so it is written anew with other contents. Now both
    // names are taken, and the differing texts show which file is which after the refusal.
    WriteBytes(from, "newer list");
    const FileSystem::WriteResult refused = files_.MoveFile(from, to);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(ReadBytes(from), "newer list");
    EXPECT_EQ(ReadBytes(to), "list");
}

}  // namespace
}  // namespace ostrevane
