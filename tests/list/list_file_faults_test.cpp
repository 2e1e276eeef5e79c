// What the program list does when its file cannot be written, cannot be read, or holds lines
// that do not read as programs: nothing the user had may be lost, and the user hears of it once.

#include <gtest/gtest.h>

#include <functional>

#include "list_fixture.h"

namespace ostrevane {
namespace {

using namespace std::string_literals;

// Two good records, so an entry added after loading them gets position 3.
const std::string kOldBytes = "\"A\",\"a\",0\r\n\"B\",\"b\",1\r\n";

class ListFileFaults : public ListFixture {};

TEST_F(ListFileFaults, AFailedSaveKeepsTheOldFileAndTheChangeAndWarnsOnce) {
    files.Put(kListPath, kOldBytes);
    list.LoadList();
    // Only one write fails. The save inside AddProgram uses that failure up, and the SaveList at
    // the end goes through without any further set-up.
    files.FailNextWrite("No space left on device");
    list.AddProgram("C", "c", 2);
    EXPECT_EQ(FileBytes(), kOldBytes);
    EXPECT_EQ(list.ProgName(3), "C");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(
        boxes.Boxes()[0].prompt,
        "Cannot save the program list to '/opt/ostrevane/Progams.lst': No space left on device");
    EXPECT_EQ(boxes.Boxes()[0].buttons, vbExclamation);

    list.SaveList();  // the next save succeeds and carries the change
    EXPECT_EQ(FileBytes(), kOldBytes + "\"C\",\"c\",2\r\n");
}

TEST_F(ListFileFaults, AFailedWriteOnAnEmptyListStillAddsTheEntry) {
    files.Put(kListPath, "");
    list.LoadList();
    files.FailNextWrite("Disk quota exceeded");
    list.AddProgram("Editor", "gedit", 0);
    // The entry must reach the list although the file never received it: the file keeps its zero
    // bytes while memory holds Editor.
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"Editor", "gedit", 0}}));
    EXPECT_EQ(FileBytes(), "");
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // Loading makes none of these calls, so all three come from AddProgram: the menu and the
    // editor show the new entry once, even after a failed save.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"ClearLaunchMenu", "BuildLaunchMenu", "Populate_List"}));
}

TEST_F(ListFileFaults, AFileThatCannotBeDeletedIsReported) {
    files.Put(kListPath, kOldBytes);
    list.LoadList();
    files.FailChangesTo(kListPath, "Permission denied");
    // The first removal leaves B, and saving that shorter list fails. B then moves up to position
    // 1, so the second removal empties the list, which means deleting the file, and that fails
    // too. Both records therefore stay on disk while the list in memory is empty.
    list.RemoveProgram(1);
    list.RemoveProgram(1);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(FileBytes(), kOldBytes);
    EXPECT_EQ(boxes.Boxes().size(), 2u) << "one for the failed save, one for the failed delete";
    EXPECT_NE(
        boxes.Boxes()[1].prompt.find("Cannot delete the program list '/opt/ostrevane/Progams.lst'"),
        std::string::npos);
}

// Hand-edited files: what each gives, and whether its original is kept aside with a warning.
TEST_F(ListFileFaults, HandEditedFilesLoadWhatParsesAndKeepTheRestAside) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Entry> entries;
        bool keptAndWarned;
    };
    // In the name with inner quotes, the quote before hi already closes the field, and text after
    // a closing quote spoils the line. 40000 is past 32767, the largest 16-bit style. The s suffix
    // on the NUL case keeps the bytes after the NUL, which a plain literal would drop when made
    // into a string.
    const std::vector<Case> cases = {
        {"LF ends, no end on the last",
         "\"a\",\"b\",1\n\"c\",\"d\",2",
         {{"a", "b", 1}, {"c", "d", 2}},
         false},
        {"blank lines, blanks, no quotes",
         "\r\n Mail , mail -x , 0 \r\n\r\n",
         {{"Mail", "mail -x", 0}},
         false},
        {"a line of junk among records",
         "\"a\",\"b\",1\r\njunk\r\n\"c\",\"d\",2\r\n",
         {{"a", "b", 1}, {"c", "d", 2}},
         true},
        {"a double quote inside a name", "\"say \"hi\"\",\"p\",0\r\n", {}, true},
        {"a style beyond 16 bits", "\"a\",\"b\",40000\r\n", {}, true},
        {"a NUL inside a path",
         "\"True\",\"/bin/tr\0ue\",0\r\n\"A\",\"a\",0\r\n"s,
         {{"A", "a", 0}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files and boxes are new for each case; a backup or warning left by an earlier case would
        // otherwise be counted in this one.
        MemoryFileSystem own;
        MemoryMessageBoxes ownBoxes;
        own.Put(kListPath, c.bytes);
        Module1 module({own, ownBoxes, windowsFolder}, kListPath);
        module.LoadList();
        EXPECT_EQ(module.Entries(), c.entries);
        EXPECT_EQ(own.Bytes(kBackupPath).has_value(), c.keptAndWarned);
        if (c.keptAndWarned) {
            // The copy is the whole original, good lines included, not just the lines that were
            // left out.
            EXPECT_EQ(own.Bytes(kBackupPath), c.bytes);
        }
        EXPECT_EQ(ownBoxes.Boxes().size(), c.keptAndWarned ? 1u : 0u);
        EXPECT_EQ(own.Bytes(kListPath), c.bytes) << "loading never writes the list file";
    }
}

TEST_F(ListFileFaults, TheWarningNamesTheFileTheLinesAndTheCopy) {
    std::string bytes = "\"a\",\"b\",1\r\nbad\r\n";
    for (int i = 0; i < 32768; ++i) bytes += "\"n\",\"p\",0\r\n";
    files.Put(kListPath, bytes);
    list.LoadList();
    EXPECT_EQ(list.Entries().size(), 32767u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].buttons, vbExclamation);
    EXPECT_EQ(boxes.Boxes()[0].prompt,
              "Some lines of the program list '/opt/ostrevane/Progams.lst' were left out:\r\n"
              "Not readable as a program: line 2\r\n"
              "Past the 32,767 programs the list can hold: lines 32769-32770\r\n"
              "The original file is kept as '/opt/ostrevane/Progams.lst.bak'.");
    EXPECT_EQ(files.Bytes(kBackupPath), bytes);

    list.SaveList();  // now the list may be written over the original
    // The file now holds just the 32,767 loaded records. The two surplus ones and the bad line
    // survive only in the backup, so that copy has to exist before this save.
    EXPECT_EQ(FileBytes(), FormatListFile(list.Entries()));
    EXPECT_EQ(files.Bytes(kBackupPath), bytes);
}

TEST_F(ListFileFaults, AnExistingBackupIsNeverOverwritten) {
    files.Put(kBackupPath, "someone's earlier copy");
    files.Put(std::string(kBackupPath) + ".1", "junk\r\n");  // the same bytes: used as it is
    files.Put(kListPath, "junk\r\n");
    list.LoadList();
    EXPECT_EQ(files.Bytes(kBackupPath), "someone's earlier copy");
    EXPECT_FALSE(files.Exists(std::string(kBackupPath) + ".2"));
    EXPECT_NE(boxes.Boxes().at(0).prompt.find("kept as '/opt/ostrevane/Progams.lst.bak.1'"),
              std::string::npos);

    files.Put(kListPath, "other junk\r\n");
    // A second module on the same files acts as a later start. The first backup name and the .1
    // both hold other bytes than the new junk, so the copy goes to .2.
    Module1 again({files, boxes, windowsFolder}, kListPath);
    again.LoadList();
    EXPECT_EQ(files.Bytes(std::string(kBackupPath) + ".2"), "other junk\r\n");
}

// Backup names taken by a FIFO and by a file larger than the copy: neither is read whole or
// written over; the copy takes the next name.
TEST_F(ListFileFaults, ABackupNameTakenByAnotherKindOfFileIsPassedOver) {
    files.MakeSpecialFile(kBackupPath, "Is a FIFO, not a regular file");
    // That is 3,221,225,472 bytes. The 64-bit operand is needed because the shift would overflow a
    // 32-bit int.
    files.PutZeros(std::string(kBackupPath) + ".1", std::uint64_t{3} << 30);
    files.Put(kListPath, "junk\r\n");
    list.LoadList();
    EXPECT_TRUE(files.IsSpecialFile(kBackupPath));
    EXPECT_EQ(files.Bytes(std::string(kBackupPath) + ".2"), "junk\r\n");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].prompt.find("kept as '/opt/ostrevane/Progams.lst.bak.2'"),
              std::string::npos);
}

TEST_F(ListFileFaults, NoSaveWritesOverAnOriginalThatCouldNotBeKept) {
    files.Put(kListPath, "junk\r\n");
    // This failure lasts, unlike FailNextWrite, so each later attempt to make the backup fails as
    // well.
    files.FailChangesTo(kBackupPath, "Read-only file system");
    list.LoadList();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(
        boxes.Boxes()[0].prompt.find("could not be copied to '/opt/ostrevane/Progams.lst.bak': "
                                     "Read-only file system"),
        std::string::npos);

    list.AddProgram("A", "a", 0);  // the empty list's path through the file
    list.RemoveProgram(1);         // and an empty list's delete
    EXPECT_EQ(FileBytes(), "junk\r\n");
    EXPECT_TRUE(list.IsEmpty());
    // One box from loading, one from the refused save and one from the refused delete. An emptied
    // list would normally delete its file, and here that would destroy the only copy of the junk
    // line.
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(
        boxes.Boxes()[1].prompt,
        "Cannot save the program list to '/opt/ostrevane/Progams.lst': its original could not "
        "be copied to '/opt/ostrevane/Progams.lst.bak': Read-only file system");
}

TEST_F(ListFileFaults, ABackupThatFailsAtStartIsMadeBeforeTheFirstSave) {
    files.Put(kListPath, "junk\r\n");
    // Loading does not write the list file, so the write that fails here is the backup's.
    files.FailNextWrite("Interrupted");
    list.LoadList();
    EXPECT_FALSE(files.Exists(kBackupPath));
    // The backup is tried again before the list is written. In the opposite order it would copy
    // the new list, and the junk line would be lost.
    list.AddProgram("A", "a", 0);
    EXPECT_EQ(files.Bytes(kBackupPath), "junk\r\n");
    EXPECT_EQ(FileBytes(), "\"A\",\"a\",0\r\n");
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "only the start-up warning";
}

// A file that is there but holds no list to read is no first run: the list starts empty, one
// box says why, and the file is moved aside (never written over) before the first save.
TEST_F(ListFileFaults, AnUnreadableFileIsNoFirstRunAndIsMovedAsideBeforeTheFirstSave) {
    struct Case {
        const char* what;
        std::function<void(MemoryFileSystem&)> make;
        // The text expected between the path and the line about the empty list, so it has to match
        // the box exactly.
        std::string reason;
        std::function<bool(MemoryFileSystem&)> movedAside;  // checks what lies at the .bak
    };
    // The four cases fail to read in different ways but share one course: one box, an empty list,
    // then a move. The limit named in the last reason is 32,767 records of 65,548 bytes each,
    // which makes 2,147,811,316.
    const std::vector<Case> cases = {
        {"no permission",
         [](MemoryFileSystem& f) {
             f.Put(kListPath, kOldBytes);
             // The bytes are stored first and then locked. Bytes() still returns them, which lets
             // the check see that the move kept the contents.
             f.MakeUnreadable(kListPath);
         },
         "Permission denied",
         [](MemoryFileSystem& f) { return f.Bytes(kBackupPath) == kOldBytes; }},
        {"a folder by that name", [](MemoryFileSystem& f) { f.MakeFolder(kListPath); },
         "Is a directory", [](MemoryFileSystem& f) { return f.IsFolder(kBackupPath); }},
        {"a FIFO by that name",
         [](MemoryFileSystem& f) { f.MakeSpecialFile(kListPath, "Is a FIFO, not a regular file"); },
         "Is a FIFO, not a regular file",
         [](MemoryFileSystem& f) { return f.IsSpecialFile(kBackupPath); }},
        {"larger than any list",
         [](MemoryFileSystem& f) { f.PutZeros(kListPath, std::uint64_t{3} << 30); },
         "it holds 3,221,225,472 bytes, more than any program list (at most 2,147,811,316 "
         "bytes)",
         [](MemoryFileSystem& f) {
             return f.ReadFile(kBackupPath, 0).size == std::uint64_t{3} << 30;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem own;
        MemoryMessageBoxes ownBoxes;
        c.make(own);
        Module1 module({own, ownBoxes, windowsFolder}, kListPath);
        module.LoadList();
        EXPECT_TRUE(module.IsEmpty());
        EXPECT_EQ(own.Writes(), 0) << "no sample written over it";
        ASSERT_EQ(ownBoxes.Boxes().size(), 1u);
        EXPECT_EQ(ownBoxes.Boxes()[0].prompt,
                  "Cannot read the program list '/opt/ostrevane/Progams.lst': " + c.reason +
                      "\r\nThe list starts empty. Before it is saved again, that file will be "
                      "moved to '/opt/ostrevane/Progams.lst.bak'.");

        // The list is empty, and saving an empty list deletes its file. Here the unreadable file
        // must go to the backup name instead, which leaves the list path free.
        module.RefreshAll();  // an empty-list save must not delete it either
        EXPECT_FALSE(own.Exists(kListPath));
        EXPECT_TRUE(own.Exists(kBackupPath));
        EXPECT_TRUE(c.movedAside(own));
        module.AddProgram("A", "a", 0);
        EXPECT_EQ(own.Bytes(kListPath), "\"A\",\"a\",0\r\n");
        // Still only the box from loading: neither the move nor the first real save adds another.
        EXPECT_EQ(ownBoxes.Boxes().size(), 1u);
    }
    // The Windows folder is shared by all the cases, so zero calls shows that none of them ran the
    // first-run set-up.
    EXPECT_EQ(windowsFolder.Calls(), 0);
}

TEST_F(ListFileFaults, AnUnreadableFileThatCannotBeMovedIsNeverReplaced) {
    files.Put(kListPath, kOldBytes);
    files.MakeUnreadable(kListPath);
    list.LoadList();
    // Set after loading, because loading only announces the move; the move itself is tried at the
    // first save, which AddProgram brings about.
    files.FailChangesTo(kBackupPath, "Read-only file system");
    list.AddProgram("A", "a", 0);
    EXPECT_EQ(FileBytes(), kOldBytes);
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}}));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_NE(
        boxes.Boxes()[1].prompt.find("the unreadable file could not be moved to "
                                     "'/opt/ostrevane/Progams.lst.bak': Read-only file system"),
        std::string::npos);
}

}  // namespace
}  // namespace ostrevane
