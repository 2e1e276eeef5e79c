/*
 * Checks the byte layout of the tray icon's record, then drives the tray form through load, popup,
 * choice and unload on the fixture's in-memory desktop. A test puts the list file in place, calls
 * Load, and sends mouse messages to the icon's window; the form answers through the tray, the
 * shell, the message boxes or its two window callbacks, where the results are read. The list
 * reaches the menu through the fixture's hooks, so changing entries in the module rebuilds the
 * form's items. The list file has to be written before Load, and Choose queues its caption before
 * it clicks, because the popup opens during the click.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "editor/frm_edit.h"
#include "runtime/menu_control_array.h"
#include "tray/icon_record.h"
#include "tray_fixture.h"

namespace ostrevane {
namespace {

TEST(IconRecord, HasTheEightyEightBytesTheDesktopReads) {
    // The two arguments have four different bytes each, so a swapped byte order would show:
    // 0x01020304 must lie in memory as 04 03 02 01.
    const NOTIFYICONDATA record = MakeIconRecord(0x01020304, 0xA0B0C0D0);
    // bit_cast compiles only when both types have the same size, so a record that is not 88 bytes
    // long stops the build.
    const auto bytes = std::bit_cast<std::array<std::uint8_t, 88>>(record);
    const std::array<std::uint8_t, 24> head = {
        88,   0,    0,    0,     // cbSize
        0x04, 0x03, 0x02, 0x01,  // hWnd
        1,    0,    0,    0,     // uID
        7,    0,    0,    0,     // NIF_MESSAGE + NIF_ICON + NIF_TIP
        0,    2,    0,    0,     // WM_MOUSEMOVE (512)
        0xD0, 0xC0, 0xB0, 0xA0,  // hIcon
    };
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // The tip fills the remaining 88 - 24 = 64 bytes: nine letters, one NUL and 54 blanks. Giving
    // the string both iterators keeps the NUL and what follows it in the comparison.
    const std::string tip(bytes.begin() + 24, bytes.end());
    EXPECT_EQ(tip, std::string("Ostrevane") + '\0' + std::string(54, ' '));
}

TEST(IconRecord, DeletionRenamesTheIconAndKeepsTheRest) {
    NOTIFYICONDATA record = MakeIconRecord(7, 9);
    // Size and id are spoiled first, so the checks for 88 and 1 pass only if the preparation sets
    // them again. The window changes from 7 to 11, while flags and picture stay.
    record.cbSize = 0;
    record.uID = 5;
    PrepareIconDelete(record, 11);
    EXPECT_EQ(record.cbSize, 88u);
    EXPECT_EQ(record.hWnd, 11u);
    EXPECT_EQ(record.uID, 1u);
    EXPECT_EQ(record.uFlags, 7u);
    EXPECT_EQ(record.hIcon, 9u);
}

using TrayForm = TrayFixture;

TEST_F(TrayForm, LoadPutsTheIconInTheTrayAndHidesTheProgram) {
    WriteList(Letters(3));
    icon.Load();

    // Has to stop the test on failure, since the next line dereferences begin().
    ASSERT_EQ(tray.Icons().size(), 1u);
    const auto& [key, shown] = *tray.Icons().begin();
    EXPECT_EQ(key, std::make_pair(icon.Pichook().hWnd(), 1u));
    EXPECT_EQ(shown.tip, "Ostrevane");
    EXPECT_EQ(shown.callbackMessage, 512u);
    EXPECT_EQ(shown.flags, 7u);
    EXPECT_EQ(shown.hIcon, icon.Pichook().PictureHandle());
    EXPECT_FALSE(tray.FormVisible(icon.hWnd()));
    EXPECT_FALSE(runtime.TaskVisible());
    EXPECT_EQ(icon.mnuLaunch().UBound(), 3);
}

TEST_F(TrayForm, PopupShowsTheEntriesAboveTheFixedItemsWithExitAsDefault) {
    icon.Load();  // no list file: the first run's sample entry
    EXPECT_EQ(Popup(), WithLaunchItems({"SampleProg"}));
    icon.Unload();

    // The file exists but has no entries, which differs from the missing file above: no sample
    // entry appears, and the popup starts with the separator of the fixed items.
    files.Put(kListFile, "");  // an empty list
    icon.Load();
    EXPECT_EQ(Popup(), FixedItems());
    icon.Unload();

    WriteList(Letters(3));
    icon.Load();
    EXPECT_EQ(Popup(), WithLaunchItems({"A", "B", "C"}));
}

TEST_F(TrayForm, CaptionsGoToTheMenuUnchanged) {
    // These captions would change if the menu code doubled or stripped ampersands or trimmed
    // blanks. The entry named "-" shows as a separator, yet still takes its place among the items.
    WriteList({{"Mail && News", "m", 0}, {"-", "x", 0}, {" padded ", "p", 0}, {"&Web", "w", 0}});
    icon.Load();
    EXPECT_EQ(Popup(), WithLaunchItems({"Mail && News", "-", " padded ", "&Web"}));
    EXPECT_TRUE(Popup()[1].separator);
}

TEST_F(TrayForm, OnlyReleasingTheRightButtonOpensThePopup) {
    WriteList(Letters(1));
    icon.Load();
    // 512 to 521 run from WM_MOUSEMOVE to WM_MBUTTONDBLCLK. Only 517, WM_RBUTTONUP, may open the
    // popup; 516, the press before it, may not.
    for (int message = 512; message <= 521; ++message) {
        const std::size_t before = tray.Popups().size();
        tray.SendMouseMessage(icon.Pichook().hWnd(), 1, message);
        EXPECT_EQ(tray.Popups().size() - before, message == 517 ? 1u : 0u) << message;
    }
    ASSERT_EQ(tray.Popups().size(), 1u);
    EXPECT_EQ(tray.Popups().back(), WithLaunchItems({"A"}));
}

// A tie goes to the even neighbour: 516.5 becomes 516 and 517.5 becomes 518, so both miss 517.
// Rounding halves up would wrongly open the popup at 516.5, and cutting off the fraction would
// miss 516.6.
TEST_F(TrayForm, TheMouseMessageIsRoundedHalfToEven) {
    icon.Load();
    const struct {
        float twipsPerPixel;
        float quotient;
        bool opens;
    } cases[] = {
        {15, 517.0f, true}, {15, 516.5f, false}, {15, 517.5f, false}, {15, 516.6f, true},
        {15, 517.4f, true}, {12, 517.0f, true},  {12, 516.5f, false}, {12, 517.49f, true},
    };
    for (const auto& c : cases) {
        runtime.SetTwipsPerPixelX(c.twipsPerPixel);
        const std::size_t before = tray.Popups().size();
        // The handler takes X in twips, so the wanted quotient is multiplied first: 516.5 at 15
        // twips per pixel is passed as 7747.5.
        icon.pichook_MouseMove(0, 0, c.quotient * c.twipsPerPixel, 0);
        EXPECT_EQ(tray.Popups().size() - before, c.opens ? 1u : 0u)
            << c.quotient << " at " << c.twipsPerPixel;
    }
}

TEST_F(TrayForm, RebuildingAfterTheListShrinksLeavesOnlyTheRemainingEntries) {
    WriteList(Letters(5));
    icon.Load();
    ASSERT_EQ(Popup(), WithLaunchItems({"A", "B", "C", "D", "E"}));

    // Positions count from 1, and the higher one goes first so that the lower still means the same
    // entry: A to E loses E, then B, which leaves A, C, D.
    module1.RemoveProgram(5);
    module1.RemoveProgram(2);
    module1.RefreshAll();
    EXPECT_EQ(icon.mnuLaunch().UBound(), 3);
    EXPECT_EQ(Popup(), WithLaunchItems({"A", "C", "D"}));

    // C has moved from third to second place. Choosing it shows that the rebuilt items lead to the
    // present entries and not to the old positions.
    Choose("C");
    ASSERT_EQ(shell.StartedPrograms().size(), 1u);
    EXPECT_EQ(shell.StartedPrograms()[0].commandLine, "/usr/bin/C");
}

TEST_F(TrayForm, AddingToAnEmptyListBuildsItsItem) {
    files.Put(kListFile, "");
    icon.Load();
    // No refresh is called here: adding the entry has to rebuild the menu by itself, starting from
    // a menu without launch items.
    module1.AddProgram("New", "/usr/bin/new", 0);
    EXPECT_EQ(Popup(), WithLaunchItems({"New"}));
}

// The stored style plus one is the window style given to the shell, so -1 starts with 0 and 5 with
// 6. Styles 4 and -2 would give 5 and -1, and those starts are expected to fail.
TEST_F(TrayForm, ChoosingAnEntryStartsItsPathWithRunStylePlusOne) {
    const struct {
        std::int16_t runStyle;
        std::optional<std::int16_t> windowStyle;  // none: the start fails, the warning shows
    } cases[] = {{0, 1},  {1, 2},  {2, 3},   {3, 4},     {5, 6},
                 {-1, 0}, {4, {}}, {-2, {}}, {32767, {}}};  // 32767 + 1 overflows
    std::vector<Entry> entries;
    for (const auto& c : cases) {
        const std::string path = "/usr/bin/prog --style " + std::to_string(c.runStyle);
        entries.push_back({"style " + std::to_string(c.runStyle), path, c.runStyle});
        shell.AddProgram(path);
    }
    WriteList(entries);
    icon.Load();
    for (const auto& c : cases) {
        // A fresh shell forgets the starts of the previous case, but also its known programs, so
        // the path is registered again. A failure below therefore comes from the style, not from a
        // missing program.
        shell = MemoryShell();
        boxes.Clear();
        shell.AddProgram("/usr/bin/prog --style " + std::to_string(c.runStyle));
        Choose("style " + std::to_string(c.runStyle));
        if (c.windowStyle) {
            EXPECT_EQ(shell.StartedPrograms(),
                      (std::vector<MemoryShell::Started>{
                          {"/usr/bin/prog --style " + std::to_string(c.runStyle), *c.windowStyle}}))
                << c.runStyle;
            EXPECT_TRUE(boxes.Boxes().empty()) << c.runStyle;
        } else {
            EXPECT_TRUE(shell.StartedPrograms().empty()) << c.runStyle;
            EXPECT_EQ(boxes.Boxes().size(), 1u) << c.runStyle;
        }
    }
}

TEST_F(TrayForm, AProgramThatCannotStartShowsOneWarningAndChangesNothing) {
    const std::string path = "/no/such program --now";
    WriteList({{"A", "/usr/bin/A", 0}, {"Gone", path, 1}});
    // Only A is made known to the shell; "Gone" stays unknown, so its start fails.
    shell.AddProgram("/usr/bin/A");
    icon.Load();
    // Copies taken before the choice, to compare file, list and menu with afterwards.
    const auto fileBefore = files.Bytes(kListFile);
    const auto entriesBefore = module1.Entries();
    const auto popupBefore = Popup();

    Choose("Gone");

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt,
              "Cannot find the file '/no/such program --now'.\r\n"
              "Make sure that the file exists on your system and that the path and \r\n"
              "filename are correct.");
    // 48 is vbExclamation, a warning sign with an OK button. The title is the whole command line,
    // argument included.
    EXPECT_EQ(boxes.Boxes()[0].buttons, 48);
    EXPECT_EQ(boxes.Boxes()[0].title, path);
    EXPECT_TRUE(shell.StartedPrograms().empty());
    EXPECT_EQ(files.Bytes(kListFile), fileBefore);
    EXPECT_EQ(module1.Entries(), entriesBefore);
    EXPECT_EQ(Popup(), popupBefore);
    EXPECT_EQ(tray.Icons().size(), 1u);

    Choose("Gone");  // the next choice tries again
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(TrayForm, TheEditAndAboutItemsOpenTheirWindows) {
    icon.Load();
    int editorShown = 0;
    int aboutShown = 0;
    // Counters take the place of the real windows, so the test sees that each item calls its own
    // callback once and leaves the form loaded.
    icon.ShowEditor = [&] { ++editorShown; };
    icon.ShowAboutModal = [&] { ++aboutShown; };
    Choose("Edit Program List");
    Choose("About Ostrel");
    EXPECT_EQ(editorShown, 1);
    EXPECT_EQ(aboutShown, 1);
    EXPECT_TRUE(icon.IsLoaded());
    EXPECT_EQ(tray.Icons().size(), 1u);
}

TEST_F(TrayForm, ExitDeletesTheIconAndEndsTheProgram) {
    WriteList(Letters(2));
    icon.Load();
    // A copy of the record as it was added, kept for comparison with the one sent on deletion.
    const NOTIFYICONDATA added = icon.IconRecord();
    Choose("Exit Ostrel");

    EXPECT_TRUE(tray.Icons().empty());
    EXPECT_FALSE(icon.IsLoaded());
    EXPECT_TRUE(runtime.HasEnded());
    // One call added the icon and one deleted it; a second deletion or a late modification would
    // raise the count.
    ASSERT_EQ(tray.Calls().size(), 2u);
    const auto& [message, deleted] = tray.Calls().back();
    EXPECT_EQ(message, NIM_DELETE);
    using Bytes = std::array<std::uint8_t, 88>;
    // Comparing as byte arrays covers all 88 bytes, the tip's padding too.
    EXPECT_EQ(std::bit_cast<Bytes>(deleted), std::bit_cast<Bytes>(added));
}

TEST_F(TrayForm, AnUnloadByTheSystemDeletesTheIconToo) {
    icon.Load();
    // Unlike the Exit item, this way out unloads the form without marking the program as ended.
    icon.Unload(vbAppWindows);
    EXPECT_TRUE(tray.Icons().empty());
    EXPECT_FALSE(icon.IsLoaded());
    EXPECT_FALSE(runtime.HasEnded());
    // The list's rebuilds reach no form now: nothing comes back into the tray, and a later load
    // builds the items afresh, the new entry among them.
    const std::size_t trayCalls = tray.Calls().size();
    // The fixture's hooks still point at the unloaded form, so this addition calls into it and
    // must not load it again.
    module1.AddProgram("Later", "/usr/bin/later", 0);
    EXPECT_FALSE(icon.IsLoaded());
    EXPECT_EQ(tray.Calls().size(), trayCalls);
    EXPECT_TRUE(tray.Icons().empty());
    icon.Load();
    // Counting by caption leaves the other entries open and catches both a lost item and a doubled
    // one.
    const MemoryTray::Popup popup = Popup();
    EXPECT_EQ(
        std::count_if(popup.begin(), popup.end(),
                      [](const MemoryTray::ShownItem& item) { return item.caption == "Later"; }),
        1);
}

// "Edit Program List" chosen while the editor is open brings that editor forward: one window,
// with what the user had typed in it.
TEST_F(TrayForm, EditProgramListChosenTwiceShowsOneEditor) {
    WriteList(Letters(2));
    frmEdit editor{{runtime, module1, boxes}};
    // Both callbacks refer to the local editor, so they may be called only while this test body
    // runs.
    module1.Hooks().Populate_List = [&] { editor.Populate_List(); };
    icon.ShowEditor = [&] { editor.Show(); };
    icon.Load();

    Choose("Edit Program List");
    MemoryForm* first = runtime.Find("frmEdit");
    ASSERT_NE(first, nullptr);
    first->Get<MemoryTextBox>("txtName").Type("half typed");
    Choose("Edit Program List");

    EXPECT_EQ(runtime.Find("frmEdit"), first);
    // Two showings of the same form object: the second choice reached the open editor instead of
    // making another, which would have had an empty name box.
    EXPECT_EQ(first->TimesShown(), 2);
    EXPECT_EQ(first->Get<MemoryTextBox>("txtName").Text(), "half typed");
    EXPECT_EQ(first->Get<MemoryListBox>("lstPrograms").Rows(),
              (std::vector<std::string>{"A", "B"}));
}

// The system ends the program while the warning of the tray form's load is open: the load goes
// no further on the unloaded form, the icon is gone, and nothing is written after the box.
struct StartUpWarning {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // A plain function pointer, so the lambdas given below cannot capture; they get the file
    // system and the path as arguments.
    void (*prepare)(MemoryFileSystem& files, const std::string& listFile);
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const StartUpWarning& warning, std::ostream* out) { *out << warning.name; }

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class TrayFormEndedAtStartUp : public TrayFixture,
                               public ::testing::WithParamInterface<StartUpWarning> {};

TEST_P(TrayFormEndedAtStartUp, TheLoadStopsAndNothingIsWrittenAfterTheBox) {
    GetParam().prepare(files, kListFile);
    // If no box opens, the script never runs and -1 stays, which no count of writes equals.
    int writesWhenEnded = -1;
    std::optional<std::string> fileWhenEnded;
    // Runs inside Load, while the box is open, so the form is unloaded beneath its own load.
    // Writes made before the box are allowed; the values taken here are the mark that later ones
    // would pass.
    boxes.ScriptWhileOpen([&] {
        writesWhenEnded = files.Writes();
        fileWhenEnded = files.Bytes(kListFile);
        icon.EndProgram(vbAppTaskManager);
    });
    icon.Load();

    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_FALSE(icon.IsLoaded());
    EXPECT_TRUE(tray.Icons().empty());
    EXPECT_TRUE(runtime.HasEnded());
    EXPECT_EQ(files.Writes(), writesWhenEnded);
    EXPECT_EQ(files.Bytes(kListFile), fileWhenEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TrayFormEndedAtStartUp,
    ::testing::Values(StartUpWarning{"ALineThatDoesNotRead",
                                     [](MemoryFileSystem& files, const std::string& listFile) {
                                         // One good line comes before the bad one, so the load has
                                         // an entry it could go on with after the warning.
                                         files.Put(listFile,
                                                   "\"A\",\"/usr/bin/A\",0\r\nnot a record\r\n");
                                     }},
                      StartUpWarning{"AnUnreadableFile",
                                     [](MemoryFileSystem& files, const std::string& listFile) {
                                         files.Put(listFile, "\"A\",\"/usr/bin/A\",0\r\n");
                                         // The content itself is valid, so only the failed read
                                         // can cause the warning.
                                         files.MakeUnreadable(listFile);
                                     }},
                      StartUpWarning{"AFolderByThatName",
                                     [](MemoryFileSystem& files, const std::string& listFile) {
                                         files.MakeFolder(listFile);
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrevane
