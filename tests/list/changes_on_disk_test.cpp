#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "list/list_fixture.h"

namespace ostrevane {
namespace {

using ChangesOnDisk = ListFixture;
using Calls = std::vector<std::string>;

// Two copies of the program on one list file, each adding and removing entries in turn: every
// change either made survives, whatever the other wrote in between.
TEST_F(ChangesOnDisk, TwoWritersInTurnKeepEveryChangeOfBoth) {
    LoadEntries({{"Start", "/bin/start", 0}});
    Module1 other({files, boxes, windowsFolder}, kListPath);
    other.LoadList();
    std::vector<Entry> expected = {{"Start", "/bin/start", 0}};

    const auto positionIn = [](const Module1& module, const std::string& name) {
        const std::vector<Entry> entries = module.Entries();
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const Entry& e) { return e.name == name; });
        return static_cast<std::int16_t>(found - entries.begin() + 1);
    };
    for (int round = 0; round < 1000; ++round) {
        Module1& writer = round % 2 == 0 ? list : other;
        const std::string name = (round % 2 == 0 ? "A" : "B") + std::to_string(round);
        // Each writer acts on the list as it last saw it, as a user of that copy would.
        writer.AddProgram(name, "/bin/" + name, static_cast<std::int16_t>(round % 3));
        writer.RefreshAll();
        expected.push_back({name, "/bin/" + name, static_cast<std::int16_t>(round % 3)});
        if (round % 3 == 2) {
            // Remove an entry this writer added two rounds ago, by its position in its own view.
            const std::string old = (round % 2 == 0 ? "A" : "B") + std::to_string(round - 2);
            ASSERT_TRUE(writer.RemoveProgram(positionIn(writer, old)));
            expected.erase(std::find_if(expected.begin(), expected.end(),
                                        [&](const Entry& e) { return e.name == old; }));
        }
    }
    EXPECT_EQ(ParseListFile(FileBytes()).entries.ToEntries(), expected);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ChangesOnDisk, OwnSavesAreNotTakenForChanges) {
    LoadEntries({{"A", "a", 0}});
    list.AddProgram("B", "b", 1);
    list.RefreshAll();
    calls.clear();
    EXPECT_FALSE(list.ReloadIfChangedOnDisk());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ChangesOnDisk, AChangedFileIsReadAgainWithTheRulesOfLoading) {
    LoadEntries({{"A", "a", 0}});
    files.Put(kListPath, "\"A\",\"a\",0\r\nnot a record\r\n\"C\",\"c\",2\r\n");
    EXPECT_TRUE(list.ReloadIfChangedOnDisk());
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}, {"C", "c", 2}}));
    EXPECT_EQ(calls, (Calls{"ClearLaunchMenu", "BuildLaunchMenu", "Populate_List"}));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].prompt.find("line 2"), std::string::npos);
    EXPECT_EQ(files.Bytes(kBackupPath), "\"A\",\"a\",0\r\nnot a record\r\n\"C\",\"c\",2\r\n");
}

TEST_F(ChangesOnDisk, AFileRemovedByAnotherProgramIsAnEmptyListNotAFirstRun) {
    LoadEntries({{"A", "a", 0}});
    files.RemoveFile(kListPath);
    EXPECT_TRUE(list.ReloadIfChangedOnDisk());
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(files.Exists(kListPath));
    EXPECT_TRUE(windowsFolder.Copies().empty());
}

TEST_F(ChangesOnDisk, ASaveWithoutAChangeOfOursTakesTheFileRatherThanWritingOverIt) {
    LoadEntries({{"A", "a", 0}});
    const std::string edited = "\"A\",\"a\",0\r\n\"Hand\",\"h\",0\r\n";
    files.Put(kListPath, edited);
    list.RefreshAll();
    EXPECT_EQ(FileBytes(), edited);
    EXPECT_EQ(list.Entries().size(), 2u);
}

// A change of ours not yet in the file (its save failed, or the file changed before it was
// saved) is made again on the list someone else wrote meanwhile, and saved with it.
struct UnsavedCase {
    const char* what;
    void (*ours)(Module1& list, MemoryFileSystem& files);
    std::vector<Entry> theirs;
    std::vector<Entry> expected;
};

void PrintTo(const UnsavedCase& c, std::ostream* out) { *out << c.what; }

const Entry kA{"A", "a", 0}, kB{"B", "b", 1}, kC{"C", "c", 2}, kD{"D", "d", 0};
const Entry kTop{"Top", "top", 0}, kBTheirs{"B", "theirs", 1}, kBOurs{"B2", "b", 1};

const UnsavedCase kUnsavedCases[] = {
    {"a replace, lines added above it",
     [](Module1& list, MemoryFileSystem&) { list.ReplaceProgram("B2", "b", 1, 2); },
     {kTop, kA, kB, kC},
     {kTop, kA, kBOurs, kC}},
    {"a replace of an entry they changed too: both stay",
     [](Module1& list, MemoryFileSystem&) { list.ReplaceProgram("B2", "b", 1, 2); },
     {kA, kBTheirs, kC},
     {kA, kBTheirs, kC, kBOurs}},
    {"a removal whose save failed",
     [](Module1& list, MemoryFileSystem& files) {
         files.FailNextWrite("No space left on device");
         list.RemoveProgram(2);
     },
     {kA, kB, kC, kD},
     {kA, kC, kD}},
    {"an addition whose save failed",
     [](Module1& list, MemoryFileSystem& files) {
         files.FailNextWrite("No space left on device");
         list.AddProgram("D", "d", 0);
     },
     {kTop, kA, kB, kC},
     {kTop, kA, kB, kC, kD}},
};

class UnsavedChanges : public ListFixture, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(UnsavedChanges, AreMadeAgainOnTheirListAndSaved) {
    LoadEntries({kA, kB, kC});
    GetParam().ours(list, files);
    files.Put(kListPath, FormatListFile(GetParam().theirs));
    list.RefreshAll();
    EXPECT_EQ(list.Entries(), GetParam().expected);
    EXPECT_EQ(FileBytes(), FormatListFile(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsavedChanges, ::testing::ValuesIn(kUnsavedCases));

// A read of the list file that fails while the program runs: a permission taken away, a file
// grown past any list, a folder in its place.
struct FailedRead {
    const char* what;
    void (*fail)(MemoryFileSystem& files, const std::string& path);
};

void PrintTo(const FailedRead& f, std::ostream* out) { *out << f.what; }

const FailedRead kFailedReads[] = {
    {"no permission",
     [](MemoryFileSystem& files, const std::string& path) { files.MakeUnreadable(path); }},
    {"too large",
     [](MemoryFileSystem& files, const std::string& path) {
         files.RemoveFile(path);
         files.PutZeros(path, kMaxListFileBytes + 1);
     }},
    {"a folder",
     [](MemoryFileSystem& files, const std::string& path) {
         files.RemoveFile(path);
         files.MakeFolder(path);
     }},
};

// The file as another program leaves it once it can be read again.
void MakeReadableWith(MemoryFileSystem& files, const std::string& path, const std::string& bytes) {
    files.MakeReadable(path);
    ASSERT_TRUE(files.MoveFile(path, path + ".gone").ok);
    files.Put(path, bytes);
}

class FailedRereads : public ListFixture, public ::testing::WithParamInterface<FailedRead> {};

TEST_P(FailedRereads, KeepTheListSaySoOnceAndAreTriedAgain) {
    LoadEntries({{"A", "a", 0}, {"B", "b", 1}});
    GetParam().fail(files, kListPath);
    EXPECT_FALSE(list.ReloadIfChangedOnDisk());
    EXPECT_FALSE(list.ReloadIfChangedOnDisk());
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}, {"B", "b", 1}}));
    EXPECT_TRUE(calls.empty()) << "the popup and the editor were refilled";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].prompt.find("Cannot read the program list"), std::string::npos);

    MakeReadableWith(files, kListPath, FormatListFile({{"A", "a", 0}, {"C", "c", 2}}));
    EXPECT_TRUE(list.ReloadIfChangedOnDisk());
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}, {"C", "c", 2}}));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// What the user adds while the file cannot be read is kept, never written over the file it
// could not read, and saved once the file can be read, on top of whatever the file holds then
// (the second parameter: whether another program changed it meanwhile).
class AdditionsDuringFailedRereads
    : public ListFixture,
      public ::testing::WithParamInterface<std::tuple<FailedRead, bool>> {};

TEST_P(AdditionsDuringFailedRereads, AreKeptAndSavedOnceTheFileCanBeRead) {
    const auto& [failure, changedMeanwhile] = GetParam();
    LoadEntries({{"A", "a", 0}});
    const std::string before = FileBytes();
    failure.fail(files, kListPath);
    list.ReloadIfChangedOnDisk();
    {
        const Module1::UserAction action(list);
        list.AddProgram("New", "new", 2);
        list.RefreshAll();
    }
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}, {"New", "new", 2}}));
    EXPECT_FALSE(files.Bytes(kListPath).has_value() && *files.Bytes(kListPath) != before)
        << "written over the file it could not read";
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_NE(boxes.Boxes().back().prompt.find("Cannot save"), std::string::npos);

    std::vector<Entry> theirs = {{"A", "a", 0}};
    if (changedMeanwhile) theirs.push_back({"Theirs", "t", 1});
    MakeReadableWith(files, kListPath, FormatListFile(theirs));
    list.ReloadIfChangedOnDisk();
    list.RefreshAll();
    theirs.push_back({"New", "new", 2});
    EXPECT_EQ(list.Entries(), theirs);
    EXPECT_EQ(FileBytes(), FormatListFile(theirs));
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdditionsDuringFailedRereads,
                         ::testing::Combine(::testing::ValuesIn(kFailedReads), ::testing::Bool()));

INSTANTIATE_TEST_SUITE_P(Kinds, FailedRereads, ::testing::ValuesIn(kFailedReads));

}  // namespace
}  // namespace ostrevane
