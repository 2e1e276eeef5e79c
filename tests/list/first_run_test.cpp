/*
 * Checks what Module1 does when it loads and finds no list file: it writes a one-record sample,
 * copies a shortcut inside the Windows folder and reads the sample as its list. Each test prepares
 * in-memory files, message boxes and a Windows folder, loads, and compares what is left behind.
 * GetWinDir, which supplies the prefix of both shortcut paths, has its own table of cases. The
 * last tests mark the border: a deleted file brings the set-up back, while an existing one, even
 * empty, does not.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "list_fixture.h"

namespace ostrevane {
namespace {

using Copies = std::vector<std::pair<std::string, std::string>>;

const std::string kSampleBytes = "\"SampleProg\",\"path\",0\r\n";
const std::vector<Entry> kSampleList = {{"SampleProg", "path", 0}};

class FirstRun : public ListFixture {};

TEST_F(FirstRun, CreatesTheSampleCopiesTheShortcutAndLoadsTheSample) {
    windowsFolder.CreateFile(kProgramShortcutPath);
    list.LoadList();
    EXPECT_EQ(FileBytes(), kSampleBytes);
    EXPECT_EQ(windowsFolder.Calls(), 2) << "GetWinDir once for each path";
    EXPECT_EQ(windowsFolder.Copies(), (Copies{{kProgramShortcutPath, kStartUpShortcutPath}}));
    EXPECT_EQ(list.Entries(), kSampleList);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(calls.empty()) << "LoadList builds nothing itself";
}

// The folder already ends in a backslash, so the shortcut name must follow it directly; adding
// another would give paths other than the two expected here.
TEST_F(FirstRun, ARootFolderGetsNoSecondBackslash) {
    windowsFolder.SetFolder("C:\\");
    windowsFolder.CreateFile(std::string("C:\\") + kProgramShortcut);
    list.LoadList();
    EXPECT_EQ(
        windowsFolder.Copies(),
        (Copies{{std::string("C:\\") + kProgramShortcut, std::string("C:\\") + kStartUpShortcut}}));
}

TEST_F(FirstRun, AMissingShortcutIsSkippedSilently) {
    list.LoadList();  // the test created no shortcut: FileCopy raises 53
    EXPECT_EQ(FileBytes(), kSampleBytes);
    EXPECT_EQ(list.Entries(), kSampleList);
    EXPECT_TRUE(windowsFolder.Copies().empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Were the set-up tied to every missing file, this load would go round for ever. Two GetWinDir
// calls, one for each shortcut path, show that it ran once.
TEST_F(FirstRun, RunsAtMostOncePerLoadEvenWhenTheFileDoesNotStay) {
    // A folder that accepts the write but keeps nothing: the second reading pass finds no file.
    class ForgetfulFiles : public MemoryFileSystem {
        WriteResult WriteFileAtomically(const std::string&, const std::string&) override {
            return {true, {}};
        }
    } forgetful;
    Module1 module({forgetful, boxes, windowsFolder}, kListPath);
    module.LoadList();
    EXPECT_TRUE(module.IsEmpty());
    EXPECT_EQ(windowsFolder.Calls(), 2);
}

TEST_F(FirstRun, ASampleThatCannotBeWrittenIsKeptInMemoryWithOneWarning) {
    files.FailChangesTo(kListPath, "Read-only file system");
    windowsFolder.CreateFile(kProgramShortcutPath);
    // The program may be ended while the warning is open: the set-up has written all it
    // writes by then.
    std::size_t copiesWhenWarned = 0;
    // Counts the copies while the box is still open, so the last check fails if the shortcut is
    // copied only after the user has answered.
    boxes.ScriptWhileOpen([&] { copiesWhenWarned = windowsFolder.Copies().size(); });
    list.LoadList();
    EXPECT_FALSE(files.Exists(kListPath));
    EXPECT_EQ(list.Entries(), kSampleList);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(
        boxes.Boxes()[0].prompt,
        "Cannot save the program list to '/opt/ostrevane/Progams.lst': Read-only file system");
    EXPECT_EQ(boxes.Boxes()[0].buttons, vbExclamation);
    EXPECT_EQ(windowsFolder.Copies().size(), 1u);
    EXPECT_EQ(copiesWhenWarned, 1u);
}

TEST_F(FirstRun, GetWinDirKeepsTheReportedLengthAndEndsInOneBackslash) {
    struct Case {
        std::string folder;
        std::optional<std::uint32_t> reported;
        std::string expected;
    };
    // 254 characters and the NUL make 255, which fits; one character more asks for 256 and gives
    // an empty result. When 2 is reported for C:\WINDOWS, only C: is kept and the backslash is
    // then added.
    const std::string longest(254, 'x');
    const std::vector<Case> cases = {
        {"C:\\WINDOWS", {}, "C:\\WINDOWS\\"},
        {"C:\\", {}, "C:\\"},
        {"C:\\WINDOWS", 2u, "C:\\"},    // only L characters are kept
        {longest, {}, longest + "\\"},  // the longest that fits with its NUL
        {longest + "y", {}, ""},        // too long: the call asks for 256
        {"C:\\WINDOWS", 0u, ""},        // the call failed
        {"C:\\WINDOWS", 300u, ""},      // more than the buffer holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.substr(0, 12) + " reported " +
                     (c.reported ? std::to_string(*c.reported) : "as is"));
        MemoryWindowsFolder folder(c.folder);
        if (c.reported) folder.ReportLength(*c.reported);
        Module1 module({files, boxes, folder}, kListPath);
        EXPECT_EQ(module.GetWinDir(), c.expected);
    }
}

TEST_F(FirstRun, NoWindowsFolderMeansNoCopyButTheSampleStillLoads) {
    windowsFolder.ReportLength(0);
    // An empty folder name would lead to one of these two paths. Both exist, so a copy tried
    // without a folder would find its source and show up in Copies().
    windowsFolder.CreateFile(kProgramShortcut);
    windowsFolder.CreateFile(std::string("\\") + kProgramShortcut);
    list.LoadList();
    EXPECT_TRUE(windowsFolder.Copies().empty());
    EXPECT_EQ(list.Entries(), kSampleList);
}

TEST_F(FirstRun, RunsAgainAfterTheLastEntryWasRemoved) {
    windowsFolder.CreateFile(kProgramShortcutPath);
    list.LoadList();
    // Removing the only entry deletes the list file rather than leaving an empty one, which is why
    // the next start counts as a first run.
    list.RemoveProgram(1);
    ASSERT_FALSE(files.Exists(kListPath));

    Module1 secondStart({files, boxes, windowsFolder}, kListPath);
    secondStart.LoadList();
    EXPECT_EQ(secondStart.Entries(), kSampleList);
    EXPECT_EQ(FileBytes(), kSampleBytes);
    ASSERT_EQ(windowsFolder.Copies().size(), 2u);
    EXPECT_EQ(windowsFolder.Copies()[1].second, kStartUpShortcutPath);
}

TEST_F(FirstRun, AnExistingFileIsNoFirstRunWhateverItHolds) {
    for (const std::string bytes : {"", "\r\n", "nonsense"}) {
        SCOPED_TRACE(bytes);
        MemoryFileSystem own;
        own.Put(kListPath, bytes);
        Module1 module({own, boxes, windowsFolder}, kListPath);
        module.LoadList();
        EXPECT_TRUE(module.IsEmpty());
        EXPECT_EQ(own.Bytes(kListPath), bytes);
    }
    EXPECT_EQ(windowsFolder.Calls(), 0);
}

}  // namespace
}  // namespace ostrevane
