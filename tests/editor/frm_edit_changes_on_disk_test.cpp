#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_world.h"

namespace ostrevane {
namespace {

// The editor acts on the entry the user chose, wherever the file now has it.
class EditorOnAChangedFile : public ::testing::Test {
protected:
    EditorWorld world{{{"A", "/bin/a", 0}, {"B", "/bin/b", 1}, {"C", "/bin/c", 2}}};

    void Edit(int row) {
        world.frmEdit.Show();
        world.Programs().SelectRow(row);
        world.Button("cmdEdit").Press();
    }
    void PutOnDisk(const std::vector<Entry>& entries) {
        world.files.Put(EditorWorld::kListPath, FormatListFile(entries));
    }
    std::vector<Entry> OnDisk() const {
        return ParseListFile(*world.files.Bytes(EditorWorld::kListPath)).entries.ToEntries();
    }
};

TEST_F(EditorOnAChangedFile, ApplyReplacesTheChosenEntryWhereItNowStands) {
    Edit(1);  // B
    world.Name().SetText("B2");
    PutOnDisk({{"New", "/bin/new", 0}, {"A", "/bin/a", 0}, {"B", "/bin/b", 1}, {"C", "/bin/c", 2}});
    world.Button("cmdAdd_Apply").Press();
    EXPECT_EQ(
        OnDisk(),
        (std::vector<Entry>{
            {"New", "/bin/new", 0}, {"A", "/bin/a", 0}, {"B2", "/bin/b", 1}, {"C", "/bin/c", 2}}));
    EXPECT_TRUE(world.boxes.Boxes().empty());
}

TEST_F(EditorOnAChangedFile, ApplyOnAnEntryChangedOnDiskTellsTheUserAndKeepsTheirText) {
    Edit(1);
    world.Name().SetText("Mine");
    const std::vector<Entry> theirs = {
        {"A", "/bin/a", 0}, {"B", "/bin/theirs", 1}, {"C", "/bin/c", 2}};
    PutOnDisk(theirs);
    world.Button("cmdAdd_Apply").Press();
    EXPECT_EQ(OnDisk(), theirs);
    ASSERT_EQ(world.boxes.Boxes().size(), 1u);
    EXPECT_NE(world.boxes.Boxes()[0].prompt.find("Nothing was changed"), std::string::npos);
    EXPECT_EQ(world.Name().Text(), "Mine");
    EXPECT_EQ(world.Path().Text(), "/bin/b");
    EXPECT_EQ(world.Button("cmdAdd_Apply").Caption(), "Apply");
}

TEST_F(EditorOnAChangedFile, AReloadKeepsTheFieldsTheModeAndTheSelectedEntry) {
    Edit(2);  // C
    world.Name().SetText("typing");
    PutOnDisk({{"C", "/bin/c", 2}, {"A", "/bin/a", 0}});
    EXPECT_TRUE(world.list.ReloadIfChangedOnDisk());
    EXPECT_EQ(world.Programs().Rows(), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(world.Programs().ListIndex(), 0);
    EXPECT_TRUE(world.Button("cmdRemove").Enabled());
    EXPECT_TRUE(world.Button("cmdEdit").Enabled());
    EXPECT_EQ(world.Name().Text(), "typing");
    EXPECT_EQ(world.Button("cmdAdd_Apply").Caption(), "Apply");
    EXPECT_EQ(world.launchItems, (std::vector<std::string>{"C", "A"}));
}

TEST_F(EditorOnAChangedFile, RemoveConfirmedAfterTheEntryVanishedOnDiskRemovesNothingElse) {
    world.frmEdit.Show();
    world.Programs().SelectRow(1);  // B
    const std::vector<Entry> theirs = {{"A", "/bin/a", 0}, {"C", "/bin/c", 2}};
    // The file changes while the confirmation is open, and the program notices at once.
    world.boxes.WhileNextBoxIsOpen([&] {
        PutOnDisk(theirs);
        world.list.ReloadIfChangedOnDisk();
    });
    world.Button("cmdRemove").Press();
    EXPECT_EQ(OnDisk(), theirs);
    ASSERT_EQ(world.boxes.Boxes().size(), 2u);
    EXPECT_NE(world.boxes.Boxes()[1].prompt.find("Nothing was removed"), std::string::npos);
}

TEST_F(EditorOnAChangedFile, RemoveConfirmedAfterTheEntryMovedRemovesThatEntry) {
    world.frmEdit.Show();
    world.Programs().SelectRow(1);  // B
    world.boxes.WhileNextBoxIsOpen([&] {
        PutOnDisk({{"X", "/bin/x", 0}, {"A", "/bin/a", 0}, {"B", "/bin/b", 1}, {"C", "/bin/c", 2}});
        world.list.ReloadIfChangedOnDisk();
    });
    world.Button("cmdRemove").Press();
    EXPECT_EQ(OnDisk(),
              (std::vector<Entry>{{"X", "/bin/x", 0}, {"A", "/bin/a", 0}, {"C", "/bin/c", 2}}));
}

}  // namespace
}  // namespace ostrevane
