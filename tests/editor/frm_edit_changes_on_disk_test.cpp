#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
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

// The entry being edited, followed across the reloads that someone else's changes of the file
// bring: Apply replaces it wherever it now stands, or, where it is no longer there as it was, says
// so every time and keeps the fields and the mode.
struct FollowedCase {
    const char* what;
    std::vector<Entry> initial;
    int editedRow;
    std::vector<std::vector<Entry>> onDisk;  // what the file holds, one state after another
    // The file after Apply; none: Apply changes nothing, shows the box and keeps the user's text.
    std::optional<std::vector<Entry>> applied;
};

void PrintTo(const FollowedCase& c, std::ostream* out) { *out << c.what; }

const Entry kA{"A", "/bin/a", 0};
const Entry kB{"B", "/bin/b", 1};
const Entry kC{"C", "/bin/c", 2};
const Entry kX{"X", "/bin/x", 0};
const Entry kMid{"Mid", "/bin/mid", 1};
const Entry kTop{"Top", "/bin/top", 0};
const Entry kBTheirs{"B", "/bin/theirs", 1};
const Entry kBMine{"B-mine", "/bin/b", 1};
const Entry kXMine{"X-mine", "/bin/x", 0};

const FollowedCase kFollowedCases[] = {
    {"same entry moved", {kA, kB, kC}, 1, {{kC, kB, kA}}, {{kC, kBMine, kA}}},
    {"entry changed", {kA, kB, kC}, 1, {{kA, kBTheirs, kC}}, std::nullopt},
    {"entry removed", {kA, kB, kC}, 1, {{kA, kC}}, std::nullopt},
    {"duplicate told apart by its occurrence",
     {kX, kMid, kX},
     2,
     {{kTop, kX, kMid, kX}},
     {{kTop, kX, kMid, kXMine}}},
    {"entry removed, then back", {kA, kB, kC}, 1, {{kA, kC}, {kC, kA, kB}}, {{kC, kA, kBMine}}},
};

// The second parameter: whether the program read the file before Apply (its watcher reacts
// within a moment) or Apply is the first to find the change.
class EditorFollowsTheEditedEntry
    : public ::testing::TestWithParam<std::tuple<FollowedCase, bool>> {};

TEST_P(EditorFollowsTheEditedEntry, AcrossEveryReload) {
    const auto& [c, watcherReadsFirst] = GetParam();
    EditorWorld world{c.initial};
    world.frmEdit.Show();
    world.Programs().SelectRow(c.editedRow);
    world.Button("cmdEdit").Press();
    const std::string mine = c.initial[static_cast<std::size_t>(c.editedRow)].name + "-mine";
    world.Name().SetText(mine);
    for (std::size_t i = 0; i < c.onDisk.size(); ++i) {
        world.files.Put(EditorWorld::kListPath, FormatListFile(c.onDisk[i]));
        if (watcherReadsFirst || i + 1 < c.onDisk.size()) world.list.ReloadIfChangedOnDisk();
    }
    const auto onDisk = [&] {
        return ParseListFile(*world.files.Bytes(EditorWorld::kListPath)).entries.ToEntries();
    };

    world.Button("cmdAdd_Apply").Press();
    if (c.applied) {
        EXPECT_EQ(onDisk(), *c.applied);
        EXPECT_TRUE(world.boxes.Boxes().empty());
        EXPECT_EQ(world.Name().Text(), "");
        EXPECT_EQ(world.Button("cmdAdd_Apply").Caption(), "Add");
        return;
    }
    // Every Apply says so, and nothing the user typed or chose goes.
    world.Button("cmdAdd_Apply").Press();
    EXPECT_EQ(onDisk(), c.onDisk.back());
    ASSERT_EQ(world.boxes.Boxes().size(), 2u);
    for (const auto& box : world.boxes.Boxes()) {
        EXPECT_NE(box.prompt.find("Nothing was changed"), std::string::npos) << box.prompt;
    }
    EXPECT_EQ(world.Name().Text(), mine);
    EXPECT_EQ(world.Path().Text(), c.initial[static_cast<std::size_t>(c.editedRow)].path);
    EXPECT_EQ(world.Button("cmdAdd_Apply").Caption(), "Apply");
    EXPECT_EQ(world.list.Entries(), c.onDisk.back());
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorFollowsTheEditedEntry,
                         ::testing::Combine(::testing::ValuesIn(kFollowedCases),
                                            ::testing::Bool()));

// Once the edited entry is gone, the user decides where the text goes: a row they select takes it.
TEST_F(EditorOnAChangedFile, ARowSelectedAfterTheEditedEntryWentTakesTheText) {
    Edit(1);  // B
    world.Name().SetText("Mine");
    PutOnDisk({{"A", "/bin/a", 0}, {"C", "/bin/c", 2}});
    world.list.ReloadIfChangedOnDisk();
    world.Programs().SelectRow(1);  // C
    world.Button("cmdAdd_Apply").Press();
    EXPECT_EQ(OnDisk(), (std::vector<Entry>{{"A", "/bin/a", 0}, {"Mine", "/bin/b", 1}}));
    EXPECT_TRUE(world.boxes.Boxes().empty());
}

}  // namespace
}  // namespace ostrevane
