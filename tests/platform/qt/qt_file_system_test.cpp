#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "list/list_file.h"
#include "list/module1.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_windows_folder.h"
#include "platform/qt/child_process.h"
#include "platform/qt/system/qt_file_system.h"

namespace ostrevane {
namespace {

namespace fs = std::filesystem;
using Status = FileSystem::ReadStatus;

std::vector<std::string> FolderListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ListOf(int count, const std::string& name) {
    std::vector<Entry> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        entries[static_cast<std::size_t>(i)] = {name + std::to_string(i), "/usr/bin/" + name, 0};
    return FormatListFile(entries);
}

std::string ReadOutcome(const FileSystem::ReadResult& read) {
    switch (read.status) {
        case Status::Ok:
            return "read " + std::to_string(read.bytes.size()) + " bytes";
        case Status::Missing:
            return "missing";
        case Status::Unreadable:
            return "unreadable: " + read.error;
        case Status::TooLarge:
            return "too large: " + std::to_string(read.size) + " bytes";
    }
    return "no status";
}

class QtFileSystemTest : public ::testing::Test {
protected:
    TempFolder folder;
    QtFileSystem files;
};

TEST_F(QtFileSystemTest, ReadsExactBytesAndTellsAMissingFileFromAnUnreadableOne) {
    const std::string bytes = std::string("\"a\",\"b\",0\r\n\0\r\xFF", 14);
    ASSERT_TRUE(files.WriteFileAtomically(folder / "list", bytes).ok);
    ASSERT_TRUE(files.WriteFileAtomically(folder / "empty", "").ok);
    fs::create_directory(folder / "folder");

    EXPECT_EQ(files.ReadFile(folder / "list", kMaxListFileBytes).bytes, bytes);
    EXPECT_EQ(files.ReadFile(folder / "list", kMaxListFileBytes).status, Status::Ok);
    EXPECT_EQ(files.ReadFile(folder / "empty", kMaxListFileBytes).status, Status::Ok);
    EXPECT_EQ(files.ReadFile(folder / "missing", kMaxListFileBytes).status, Status::Missing);
    // The limit is the largest size read: one byte more and nothing is read.
    EXPECT_EQ(ReadOutcome(files.ReadFile(folder / "list", 14)), "read 14 bytes");
    EXPECT_EQ(ReadOutcome(files.ReadFile(folder / "list", 13)), "too large: 14 bytes");
    const FileSystem::ReadResult asFolder = files.ReadFile(folder / "folder", kMaxListFileBytes);
    EXPECT_EQ(asFolder.status, Status::Unreadable);
    EXPECT_EQ(asFolder.error, "Is a directory");

    // No permission: root reads anything, so the reading is done by an unprivileged child.
    fs::permissions(folder.Path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder / "list", fs::perms::none);
    const std::string seen = RunInChild([&] {
        if (!BecomeUnprivileged()) return std::string("cannot drop privileges");
        const FileSystem::ReadResult read =
            QtFileSystem().ReadFile(folder / "list", kMaxListFileBytes);
        return std::string(read.status == Status::Unreadable ? "unreadable: " : "other: ") +
               read.error;
    });
    EXPECT_EQ(seen, "unreadable: Permission denied");
}

// A list file that is no regular file is refused at once: a FIFO without a writer would block
// the open for ever, a device would be read without end, a file past the limit would be
// allocated whole. Each read runs in a child with an alarm, so a read that hangs fails the test.
// Where a write is tried, it must fail and leave the file what it was.
TEST_F(QtFileSystemTest, OnlyARegularFileWithinTheLimitIsReadOrWrittenOver) {
    const auto makeSocket = [](const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(fd);  // the socket's file stays
    };
    const auto makeFifo = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string readOutcome;
        bool tryWrite;  // never over a device: a fault would replace it
    };
    const std::vector<Case> cases = {
        {"a FIFO with no writer", makeFifo, "unreadable: Is a FIFO, not a regular file", true},
        {"a symlink to a FIFO",
         [&](const std::string& p) {
             makeFifo(folder / "fifo");
             fs::create_symlink(folder / "fifo", p);
         },
         "unreadable: Is a FIFO, not a regular file", true},
        {"a symlink to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         "unreadable: Is a character device, not a regular file", false},
        {"a socket", makeSocket, "unreadable: Is a socket, not a regular file", true},
        {"a sparse file of 3 GB",
         [](const std::string& p) {
             const int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
             ASSERT_EQ(ftruncate(fd, off_t{3} << 30), 0);
             close(fd);
         },
         "too large: 3221225472 bytes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder / "Progams.lst";
        c.make(path);
        const std::string outcome = RunInChild([&] {
            alarm(5);
            return ReadOutcome(QtFileSystem().ReadFile(path, kMaxListFileBytes));
        });
        EXPECT_EQ(outcome, c.readOutcome);
        if (c.tryWrite) {
            const auto before = fs::symlink_status(path).type();
            const auto target = fs::status(path).type();
            const FileSystem::WriteResult written = files.WriteFileAtomically(path, "x");
            EXPECT_FALSE(written.ok);
            EXPECT_EQ("unreadable: " + written.error, c.readOutcome);
            EXPECT_EQ(fs::symlink_status(path).type(), before);
            EXPECT_EQ(fs::status(path).type(), target);
        }
        for (const auto& item : fs::directory_iterator(folder.Path())) fs::remove(item.path());
    }
}

// A backup is due, and the first backup names are taken by a FIFO and by a symlink to /dev/zero:
// neither is read, written through or replaced; the copy goes to the next free name.
TEST_F(QtFileSystemTest, ABackupIsNeverReadFromOrWrittenOverAFileThatIsNotRegular) {
    const std::string path = folder / "Progams.lst";
    const std::string bytes = "\"A\",\"a\",0\r\njunk\r\n";
    ASSERT_TRUE(files.WriteFileAtomically(path, bytes).ok);
    ASSERT_EQ(mkfifo((path + ".bak").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", path + ".bak.1");
    const std::string outcome = RunInChild([&] {
        alarm(5);
        QtFileSystem childFiles;
        MemoryMessageBoxes boxes;
        MemoryWindowsFolder windowsFolder;
        Module1 list({childFiles, boxes, windowsFolder}, path);
        list.LoadList();
        if (boxes.Boxes().size() != 1) return "boxes: " + std::to_string(boxes.Boxes().size());
        return boxes.Boxes()[0].prompt;
    });
    EXPECT_NE(outcome.find("The original file is kept as '" + path + ".bak.2'."), std::string::npos)
        << outcome;
    EXPECT_EQ(files.ReadFile(path + ".bak.2", kMaxListFileBytes).bytes, bytes);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path + ".bak")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path + ".bak.1")));
}

// A list with a line that is not read is copied aside, then saved: the copy and the saved list
// get the list's permissions and group, as far as the user may set them. A user outside the
// list's group cannot give a file that group; the file's group then gets no more than everyone
// else had. Each case runs in a child, the unprivileged ones as nobody.
TEST_F(QtFileSystemTest, TheBackupAndASaveTakeTheListsPermissionsAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file another group takes root";
    constexpr gid_t kDaemon = 1;
    constexpr gid_t kNobody = 65534;
    struct Case {
        const char* what;
        bool unprivileged;
        mode_t mode;
        gid_t group;
        mode_t keptMode;
        gid_t keptGroup;
    };
    const std::vector<Case> cases = {
        {"private", false, 0600, 0, 0600, 0},
        {"shared with a group", false, 0640, kDaemon, 0640, kDaemon},
        {"open to all", false, 0666, kDaemon, 0666, kDaemon},
        {"the user's own group", true, 0660, kNobody, 0660, kNobody},
        {"a group the user is not in", true, 0640, kDaemon, 0600, kNobody},
        {"a group the user is not in, readable by all", true, 0674, kDaemon, 0644, kNobody},
    };
    const std::string path = folder / "Progams.lst";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& item : fs::directory_iterator(folder.Path())) fs::remove(item.path());
        ASSERT_TRUE(files.WriteFileAtomically(path, "\"A\",\"a\",0\r\njunk\r\n").ok);
        const uid_t owner = c.unprivileged ? 65534 : 0;
        ASSERT_EQ(chown(folder.Path().c_str(), owner, kNobody), 0);
        ASSERT_EQ(chown(path.c_str(), owner, c.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const std::string outcome = RunInChild([&] {
            if (c.unprivileged && !BecomeUnprivileged())
                return std::string("cannot drop privileges");
            QtFileSystem childFiles;
            MemoryMessageBoxes boxes;
            MemoryWindowsFolder windowsFolder;
            Module1 list({childFiles, boxes, windowsFolder}, path);
            list.LoadList();
            list.ReplaceProgram("B", "b", 0, 1);
            list.SaveList();
            return std::to_string(boxes.Boxes().size()) + " box";
        });
        EXPECT_EQ(outcome, "1 box") << "the lines left out, and nothing more";
        for (const std::string& name : {path + ".bak", path}) {
            struct stat info {};
            ASSERT_EQ(stat(name.c_str(), &info), 0) << name;
            EXPECT_EQ(info.st_mode & 07777, c.keptMode) << name;
            EXPECT_EQ(info.st_gid, c.keptGroup) << name;
        }
        EXPECT_EQ(files.ReadFile(path, kMaxListFileBytes).bytes, "\"B\",\"b\",0\r\n");
    }
}

// 639,376 records of 82 bytes, 50 MB: the list takes the first 32,767, the file is kept aside
// whole and the user is told once.
TEST_F(QtFileSystemTest, AFileOfFarMoreRecordsThanTheListHoldsLoadsAndIsKeptWhole) {
    const std::string path = folder / "Progams.lst";
    const std::string record =
        "\"Program name of thirty letters\",\"/usr/local/bin/a-program "
        "--with-options xyz\",0\r\n";
    ASSERT_EQ(record.size(), 82u);
    std::string bytes;
    bytes.reserve(record.size() * 639376);
    for (int i = 0; i < 639376; ++i) bytes += record;
    ASSERT_TRUE(files.WriteFileAtomically(path, bytes).ok);

    MemoryMessageBoxes boxes;
    MemoryWindowsFolder windowsFolder;
    Module1 list({files, boxes, windowsFolder}, path);
    list.LoadList();
    EXPECT_EQ(list.Count(), 32767u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].prompt.find(
                  "Past the 32,767 programs the list can hold: lines 32768-639376"),
              std::string::npos);
    EXPECT_TRUE(files.ReadFile(path + ".bak", kMaxListFileBytes).bytes == bytes);
}

TEST_F(QtFileSystemTest, WritesReplaceTheFileWholeKeepItsPermissionsAndLeaveNothingBehind) {
    const std::string path = folder / "Progams.lst";
    ASSERT_TRUE(files.WriteFileAtomically(path, "first").ok);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const FileSystem::WriteResult second = files.WriteFileAtomically(path, "second");
    EXPECT_TRUE(second.ok) << second.error;
    EXPECT_EQ(files.ReadFile(path, kMaxListFileBytes).bytes, "second");
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"Progams.lst"});
}

// The list's folder is whatever bytes its name has, and a list linked into place from elsewhere
// is written where it lives, the link kept.
TEST_F(QtFileSystemTest, AListIsWrittenInAFolderWhoseNameIsNotUtf8AndThroughASymlink) {
    const std::string odd = folder / "caf\xe9";
    fs::create_directory(odd);
    const std::string path = odd + "/Progams.lst";
    ASSERT_TRUE(files.WriteFileAtomically(path, "first").ok);
    const FileSystem::WriteResult second = files.WriteFileAtomically(path, "second");
    EXPECT_TRUE(second.ok) << second.error;
    EXPECT_EQ(files.ReadFile(path, kMaxListFileBytes).bytes, "second");
    EXPECT_EQ(FolderListing(odd), std::vector<std::string>{"Progams.lst"});
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_write, fs::perms::none);

    const std::string link = folder / "linked.lst";
    fs::create_symlink(path, link);
    ASSERT_TRUE(files.WriteFileAtomically(link, "third").ok);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(files.ReadFile(path, kMaxListFileBytes).bytes, "third");
}

TEST_F(QtFileSystemTest, AWriteThatCannotBeMadeSaysWhyAndChangesNothing) {
    fs::create_directory(folder / "folder");
    fs::create_directory(folder / "folder/inside");
    const FileSystem::WriteResult overFolder = files.WriteFileAtomically(folder / "folder", "x");
    EXPECT_FALSE(overFolder.ok);
    EXPECT_FALSE(overFolder.error.empty());
    EXPECT_TRUE(fs::is_directory(folder / "folder/inside"));

    const FileSystem::WriteResult noFolder = files.WriteFileAtomically(folder / "none/list", "x");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_EQ(noFolder.error, "No such file or directory");
}

// A file-size limit makes the write stop part-way, as a full disk does. QSaveFile's commit()
// alone would report success; the old file must stay and the reason must reach the user.
TEST_F(QtFileSystemTest, AWriteThatFailsPartWayLeavesTheOldFileAndWarnsOnce) {
    const std::string path = folder / "Progams.lst";
    const std::string old = "\"Old\",\"old\",0\r\n";
    ASSERT_TRUE(files.WriteFileAtomically(path, old).ok);

    const std::string outcome = RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        QtFileSystem childFiles;
        const FileSystem::WriteResult direct =
            childFiles.WriteFileAtomically(path, std::string(100000, 'x'));
        if (direct.ok) return std::string("a short write was reported as a success");

        MemoryMessageBoxes boxes;
        MemoryWindowsFolder windowsFolder;
        Module1 list({childFiles, boxes, windowsFolder}, path);
        list.LoadList();
        list.ReplaceProgram(std::string(50000, 'n'), "p", 0, 1);
        list.SaveList();
        if (boxes.Boxes().size() != 1)
            return "boxes shown: " + std::to_string(boxes.Boxes().size());
        return boxes.Boxes()[0].prompt;
    });
    EXPECT_EQ(outcome.rfind("Cannot save the program list to '" + path + "': ", 0), 0u) << outcome;
    EXPECT_GT(outcome.size(), ("Cannot save the program list to '" + path + "': ").size());
    EXPECT_EQ(files.ReadFile(path, kMaxListFileBytes).bytes, old);
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"Progams.lst"});
}

TEST_F(QtFileSystemTest, MovesNeverReplaceAndRemovingAMissingFileSucceeds) {
    ASSERT_TRUE(files.WriteFileAtomically(folder / "a", "A").ok);
    ASSERT_TRUE(files.WriteFileAtomically(folder / "b", "B").ok);
    EXPECT_FALSE(files.MoveFile(folder / "a", folder / "b").ok);
    EXPECT_EQ(files.ReadFile(folder / "b", kMaxListFileBytes).bytes, "B");

    fs::create_directory(folder / "dir");
    EXPECT_TRUE(files.MoveFile(folder / "dir", folder / "dir.bak").ok);
    EXPECT_TRUE(fs::is_directory(folder / "dir.bak"));
    EXPECT_FALSE(files.RemoveFile(folder / "dir.bak")) << "a folder is not removed";

    EXPECT_TRUE(files.Exists(folder / "a"));
    EXPECT_TRUE(files.RemoveFile(folder / "a"));
    EXPECT_FALSE(files.Exists(folder / "a"));
    EXPECT_TRUE(files.RemoveFile(folder / "a"));
}

// A process saving in a loop is killed at random moments; the file is always one whole list.
TEST_F(QtFileSystemTest, AKilledSaveLeavesTheOldOrTheNewListNeverAMixture) {
    const std::string path = folder / "Progams.lst";
    const std::string listA = ListOf(1500, "alpha");
    const std::string listB = ListOf(900, "beta");
    ASSERT_TRUE(files.WriteFileAtomically(path, listA).ok);

    // Kill within the first few saves, however long a save takes on this machine and build.
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(files.WriteFileAtomically(path, i % 2 ? listA : listB).ok);
    const auto saveMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::steady_clock::now() - before)
                                      .count() /
                                  4;
    std::mt19937 random(4242);
    std::uniform_int_distribution<long> delayMicroseconds(0, 4 * saveMicroseconds + 100);
    int sawA = 0, sawB = 0;
    constexpr int kKills = 220;
    for (int round = 0; round < kKills; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            QtFileSystem saver;
            const char started = 1;
            if (write(ready[1], &started, 1) != 1) _exit(1);
            // Each round starts with the other list, so that both are seen even when every
            // kill lands after the first save (a slow disk or a sanitizer build).
            for (unsigned i = static_cast<unsigned>(round);; ++i)
                saver.WriteFileAtomically(path, i % 2 ? listA : listB);
        }
        close(ready[1]);
        char started = 0;
        ASSERT_EQ(read(ready[0], &started, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const FileSystem::ReadResult read = files.ReadFile(path, kMaxListFileBytes);
        ASSERT_EQ(read.status, Status::Ok) << "round " << round;
        if (read.bytes == listA) {
            ++sawA;
        } else if (read.bytes == listB) {
            ++sawB;
        } else {
            FAIL() << "round " << round << ": the file holds " << read.bytes.size()
                   << " bytes of neither list";
        }
        // A kill between naming the new file and renaming it leaves that file; clear it away.
        for (const auto& item : fs::directory_iterator(folder.Path())) {
            if (item.path() != path) fs::remove(item.path());
        }
    }
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
}

}  // namespace
}  // namespace ostrevane
