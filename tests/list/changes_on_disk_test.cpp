#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

}  // namespace
}  // namespace ostrevane
