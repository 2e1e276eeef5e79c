/*
 * Drives a program list over in-memory files, message boxes and Windows folder, and compares three
 * results: the entries in memory, the bytes of the list file, and the order in which the hooks
 * ran. Many tests start with LoadEntries, which puts a file, loads it and clears the noted calls,
 * so that calls then holds only what the tested operation raised. Positions passed to the list
 * count from 1, while the expected vectors count from 0. Errors are compared by number, and
 * several tests also check that a refused operation left entries and file as they were.
 */
#include <gtest/gtest.h>

#include "list_fixture.h"

namespace ostrevane {
namespace {

using Calls = std::vector<std::string>;

class Module1ListOperations : public ListFixture {};

TEST_F(Module1ListOperations, AnEmptyListAnswersEveryReadWithError9) {
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(ErrorNumberOf([&] { list.UBound(); }), kSubscriptOutOfRange);
    EXPECT_EQ(ErrorNumberOf([&] { list.ProgName(1); }), kSubscriptOutOfRange);
    LoadEntries({{"A", "a", 0}});
    EXPECT_EQ(list.UBound(), 1);
    EXPECT_EQ(list.ProgPath(1), "a");
    // With one entry loaded only position 1 is valid, so these are its neighbours on both sides
    // and a negative value.
    for (std::int16_t position : {0, 2, -1}) {
        EXPECT_EQ(ErrorNumberOf([&] { list.ProgStyle(position); }), kSubscriptOutOfRange);
    }
}

TEST_F(Module1ListOperations, SavingAnEmptyListDeletesTheFile) {
    files.Put(kListPath, "");  // a zero-byte file loads as an empty list
    list.LoadList();
    // An empty list is saved by removing its file, not by writing zero bytes. The two differ at
    // the next load: a zero-byte file gives an empty list, a missing one the sample entry.
    list.SaveList();
    EXPECT_FALSE(files.Exists(kListPath));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Module1ListOperations, AddingToAnEmptyListGoesThroughTheFile) {
    files.Put(kListPath, "");  // a zero-byte file: an empty list, and no first run
    list.LoadList();
    list.AddProgram("Editor", "gedit --new-window", 1);
    EXPECT_EQ(FileBytes(), "\"Editor\",\"gedit --new-window\",1\r\n");
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"Editor", "gedit --new-window", 1}}));
    // The first entry of an empty list also brings Populate_List, after the two menu steps. Adding
    // to a list that already has entries raises only those two.
    EXPECT_EQ(calls, (Calls{"ClearLaunchMenu", "BuildLaunchMenu", "Populate_List"}));
    EXPECT_TRUE(windowsFolder.Copies().empty());
}

TEST_F(Module1ListOperations, AddingAppendsSavesAndRebuilds) {
    LoadEntries({{"A", "a", 0}});
    // The file is written before the launch items are rebuilt.
    std::vector<std::string> fileAtRebuild;
    // These replace the fixture's hooks, so they must note the call themselves or the order check
    // below would fail. Populate_List keeps the fixture's hook, and a stray call to it would show
    // in calls.
    list.Hooks().ClearLaunchMenu = [&] {
        calls.push_back("ClearLaunchMenu");
        fileAtRebuild.push_back(FileBytes());
    };
    list.Hooks().BuildLaunchMenu = [&] {
        calls.push_back("BuildLaunchMenu");
        fileAtRebuild.push_back(FileBytes());
    };
    list.AddProgram("A", "other", 2);  // names need not be unique
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}, {"A", "other", 2}}));
    const std::string saved = "\"A\",\"a\",0\r\n\"A\",\"other\",2\r\n";
    EXPECT_EQ(FileBytes(), saved);
    EXPECT_EQ(calls, (Calls{"ClearLaunchMenu", "BuildLaunchMenu"}));
    EXPECT_EQ(fileAtRebuild, (std::vector<std::string>{saved, saved}));
}

TEST_F(Module1ListOperations, AFullListTakesNoMoreAndSaysSo) {
    // 32767 is the largest std::int16_t, the type used for positions here, so a further entry
    // would have no position to be reached by.
    const std::vector<Entry> full(32767, Entry{"n", "p", 0});
    LoadEntries(full);
    EXPECT_EQ(list.UBound(), 32767);
    const std::string before = FileBytes();
    list.AddProgram("one", "more", 0);
    EXPECT_EQ(list.Entries().size(), 32767u);
    EXPECT_EQ(FileBytes(), before);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].buttons, vbExclamation);
}

TEST_F(Module1ListOperations, ReplaceStoresAtPositionAndSavesNothing) {
    LoadEntries({{"A", "a", 0}, {"B", "b", 1}});
    const int writes = files.Writes();
    // The position is the last argument, after the style: style 9 goes to position 2, which is
    // index 1 of the vector.
    list.ReplaceProgram("", "", 9, 2);  // empty texts and any style are stored without complaint
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}, {"", "", 9}}));
    list.ReplaceProgram("X", "x", 1, 0);  // position 0: no change, no failure
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}, {"", "", 9}}));
    EXPECT_EQ(files.Writes(), writes);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Module1ListOperations, ReplaceOutsideTheListRaisesError9AndChangesNothing) {
    // Position 0 fails here because the list is empty; on a loaded list it is accepted and changes
    // nothing.
    EXPECT_EQ(ErrorNumberOf([&] { list.ReplaceProgram("X", "x", 0, 0); }), kSubscriptOutOfRange)
        << "empty list";
    LoadEntries({{"A", "a", 0}, {"B", "b", 1}});
    // Of two entries, 3 is the first position past the end. 0 is left out because a loaded list
    // accepts it.
    for (std::int16_t position : {-1, 3, 32767}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(ErrorNumberOf([&] { list.ReplaceProgram("X", "x", 0, position); }),
                  kSubscriptOutOfRange);
        EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}, {"B", "b", 1}}));
    }
}

TEST_F(Module1ListOperations, RemoveDropsThePositionAndEveryNamelessEntry) {
    LoadEntries({{"A", "a", 0}, {"B", "b", 1}, {"", "c", 2}, {"D", "d", 7}});
    list.RemoveProgram(2);
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}, {"D", "d", 7}}));
    EXPECT_EQ(FileBytes(), "\"A\",\"a\",0\r\n\"D\",\"d\",7\r\n");
    // Populate_List comes first on a removal, but last when an empty list gets its first entry.
    EXPECT_EQ(calls, (Calls{"Populate_List", "ClearLaunchMenu", "BuildLaunchMenu"}));
}

TEST_F(Module1ListOperations, RemovingAnyPositionKeepsTheOthersInOrder) {
    // Positions 1 and 3 share the name "A", so a removal that went by name instead of position
    // would show.
    const std::vector<Entry> entries = {{"A", "a", 0}, {"B", "b", 1}, {"A", "c", 2}, {"D", "d", 0}};
    for (std::int16_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // The previous pass removed an entry and saved the shorter list, so the four entries are
        // loaded afresh.
        LoadEntries(entries);
        list.RemoveProgram(k);
        std::vector<Entry> expected = entries;
        // Position k is index k - 1: for k = 3 index 2 goes, leaving A, B and D.
        expected.erase(expected.begin() + (k - 1));
        EXPECT_EQ(list.Entries(), expected);
        EXPECT_EQ(FileBytes(), FormatListFile(expected));
    }
}

TEST_F(Module1ListOperations, RemovePositionZeroOnlyDropsNamelessEntries) {
    LoadEntries({{"A", "a", 0}, {"", "b", 1}});
    list.RemoveProgram(0);
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{{"A", "a", 0}}));
    EXPECT_EQ(calls, (Calls{"Populate_List", "ClearLaunchMenu", "BuildLaunchMenu"}));
}

TEST_F(Module1ListOperations, RemoveOutsideTheListRaisesError9AndChangesNothing) {
    EXPECT_EQ(ErrorNumberOf([&] { list.RemoveProgram(1); }), kSubscriptOutOfRange) << "empty list";
    // The nameless entry shows that a refused position stops the removal before nameless entries
    // are dropped: both entries must still be there.
    LoadEntries({{"A", "a", 0}, {"", "b", 1}});
    const std::string before = FileBytes();
    for (std::int16_t position : {-1, 3}) {
        EXPECT_EQ(ErrorNumberOf([&] { list.RemoveProgram(position); }), kSubscriptOutOfRange);
    }
    EXPECT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Module1ListOperations, RemovingTheLastEntryEmptiesListAndFileAndTheNextStartSetsUpAgain) {
    // Gives the set-up at the next start a shortcut to copy; the last check counts that copy.
    windowsFolder.CreateFile(kProgramShortcutPath);
    LoadEntries({{"Only", "o", 0}});
    list.RemoveProgram(1);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(ErrorNumberOf([&] { list.UBound(); }), kSubscriptOutOfRange);
    EXPECT_FALSE(files.Exists(kListPath));
    EXPECT_EQ(calls, (Calls{"Populate_List", "ClearLaunchMenu", "BuildLaunchMenu"}));

    // A second list over the same files and folder knows only what the first one left there. With
    // the list file gone, its load sets up the sample entry.
    Module1 nextStart({files, boxes, windowsFolder}, kListPath);
    nextStart.LoadList();
    EXPECT_EQ(nextStart.Entries(), (std::vector<Entry>{{"SampleProg", "path", 0}}));
    EXPECT_EQ(windowsFolder.Copies().size(), 1u);
}

TEST_F(Module1ListOperations, RefreshAllCallsItsFourStepsInOrder) {
    LoadEntries({{"A", "a", 0}});
    // Each step notes how many writes of the list file came before it.
    const auto noting = [this](const char* step) {
        // The save has no hook of its own, so the write count added to each name shows where it
        // falls among the other steps.
        return [this, step] {
            calls.push_back(step + std::string("@") + std::to_string(files.Writes()));
        };
    };
    // The file is saved before the launch items are rebuilt.
    std::vector<std::string> fileAtRebuild;
    const auto notingFile = [&](const char* step) {
        return [&, step, note = noting(step)] {
            note();
            fileAtRebuild.push_back(FileBytes());
        };
    };
    list.Hooks().Populate_List = noting("Populate_List");
    list.Hooks().ClearLaunchMenu = notingFile("ClearLaunchMenu");
    list.Hooks().BuildLaunchMenu = notingFile("BuildLaunchMenu");
    const int writes = files.Writes();
    list.RefreshAll();
    const std::string before = "@" + std::to_string(writes);
    // Exactly one write must fall between Populate_List and ClearLaunchMenu: from a count of 0 the
    // calls read "Populate_List@0", "ClearLaunchMenu@1", "BuildLaunchMenu@1".
    const std::string after = "@" + std::to_string(writes + 1);
    EXPECT_EQ(calls, (Calls{"Populate_List" + before, "ClearLaunchMenu" + after,
                            "BuildLaunchMenu" + after}));
    EXPECT_EQ(FileBytes(), "\"A\",\"a\",0\r\n");
    EXPECT_EQ(fileAtRebuild, (std::vector<std::string>{"\"A\",\"a\",0\r\n", "\"A\",\"a\",0\r\n"}));
}

TEST_F(Module1ListOperations, HooksLeftEmptyDoNothing) {
    // AttachHooks is not called for this list. The first add, the second add and the removal cover
    // the three hook sequences seen in the tests above.
    Module1 bare({files, boxes, windowsFolder}, kListPath);
    files.Put(kListPath, "");
    bare.LoadList();
    bare.AddProgram("A", "a", 0);
    bare.AddProgram("B", "b", 0);
    bare.RemoveProgram(1);
    EXPECT_EQ(bare.Entries(), (std::vector<Entry>{{"B", "b", 0}}));
}

TEST_F(Module1ListOperations, StylesOutsideZeroToTwoAreKeptAndWrittenBack) {
    const std::string bytes = "\"a\",\"x\",7\r\n\"b\",\"y\",-1\r\n\"c\",\"z\",32767\r\n";
    files.Put(kListPath, bytes);
    list.LoadList();
    EXPECT_EQ(list.ProgStyle(1), 7);
    EXPECT_EQ(list.ProgStyle(2), -1);
    list.SaveList();
    EXPECT_EQ(FileBytes(), bytes);
}

TEST_F(Module1ListOperations, AZeroByteFileIsAnEmptyListAndStaysUntouched) {
    files.Put(kListPath, "");
    list.LoadList();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(FileBytes(), "");
    EXPECT_EQ(files.Writes(), 0);
    EXPECT_EQ(windowsFolder.Calls(), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
}  // namespace ostrevane
