/*
 * Drives the program list editor through simulated forms, message boxes, a file dialog and a file
 * store, and checks what the user, the launch menu and the list file end up with. A test builds an
 * EditorWorld from a starting list, shows frmEdit, then types, selects rows and presses buttons by
 * control name. The outcome is read back from the fields, the recorded boxes, the entries in
 * memory, the launch items and the stored bytes, which must agree with one another. Answers,
 * dialog choices and write failures have to be scripted before the press that meets them, and a
 * row selected before Edit or Remove.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/editor_world.h"

namespace ostrevane {
namespace {

// The third field is the run style, which is also the row index in Combo1: 0 is Normal Window, 1
// Minimized, 2 Maximized. The three entries differ in every field, so a comparison of entries
// shows up a swapped or misplaced one.
const std::vector<Entry> kInitial = {{"A", "/bin/a", 0}, {"B", "/bin/b", 1}, {"C", "/bin/c", 2}};

// Pins the design of the window before any input. Positions and sizes are in twips, 1440 to the
// inch, so the client width of 4710 is about 3.27 inches.
TEST(FrmEditLayout, WindowAndControlsAreLaidOutAsDesigned) {
    EditorWorld world(kInitial);
    world.frmEdit.Show();
    const MemoryForm& window = world.Window();
    EXPECT_EQ(window.Caption(), "Ostrevane");
    EXPECT_EQ(window.Design().clientWidth, 4710);
    EXPECT_EQ(window.Design().clientHeight, 4200);
    EXPECT_TRUE(window.Design().titleBar);
    EXPECT_TRUE(window.Visible());
    EXPECT_FALSE(window.IsModal());
    // cmdDone has the lowest tab index, 0, in the table below, which agrees with its holding the
    // focus when the window opens.
    EXPECT_EQ(window.FocusedControl(), "cmdDone");
    EXPECT_EQ(window.Get<MemoryFrame>("Frame1").Design().caption, "Edit Program List");
    EXPECT_EQ(window.Get<MemoryFrame>("Frame1").Design().rect.left, 120);
    EXPECT_EQ(window.Get<MemoryFrame>("Frame1").Design().rect.height, 3495);

    // One row type serves both tables. An empty parent means the control sits directly on the
    // window and not in Frame1.
    struct Expected {
        const char* name;
        TwipsRect rect;
        const char* caption;
        int tab;
        const char* tip;
        const char* parent;
    };
    const char* removeTip =
        "select a program from the box on the left and press this to remove that program";
    const char* editTip =
        "select a program from the box on the left and press this button to edit it";
    // Add and Apply are one button, cmdAdd_Apply, whose designed caption is that of add mode; Edit
    // turns it into Apply.
    const std::vector<Expected> buttons = {
        {"cmdHelp", {2160, 3720, 1095, 375}, "Help", 1, "", ""},
        {"cmdDone", {3360, 3720, 1095, 375}, "Done!", 0, "", ""},
        {"cmdRemove", {3240, 480, 1095, 375}, "Remove", 2, removeTip, "Frame1"},
        {"cmdEdit", {3240, 960, 1095, 375}, "Edit", 3, editTip, "Frame1"},
        {"cmdAdd_Apply", {3240, 1560, 1095, 375}, "Add", 4, "", "Frame1"},
        {"cmdCancel", {3240, 2040, 1095, 375}, "Cancel", 5, "", "Frame1"},
        {"cmdBrowse", {2280, 2400, 735, 255}, "Browse", 10, "", "Frame1"},
    };
    // Compares the four values in one go, so a failure says only that the rectangle differs. In
    // the loops the SCOPED_TRACE tells which control it was.
    auto sameRect = [](const TwipsRect& a, const TwipsRect& b) {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    };
    for (const Expected& e : buttons) {
        SCOPED_TRACE(e.name);
        const ButtonSpec& design = window.Get<MemoryButton>(e.name).Design();
        EXPECT_TRUE(sameRect(design.rect, e.rect));
        EXPECT_EQ(design.caption, e.caption);
        EXPECT_EQ(design.tabIndex, e.tab);
        EXPECT_EQ(design.toolTip, e.tip);
        // Neither flag is set on any button in the table, so none of them is bound to Enter or Esc
        // by design.
        EXPECT_FALSE(design.isDefault);
        EXPECT_FALSE(design.isCancel);
        EXPECT_EQ(window.ParentOf(e.name), e.parent);
    }
    // The tab index of -1 and the empty tip only fill the shared row type; the loop below compares
    // neither for labels.
    const std::vector<Expected> labels = {
        {"Label1", {120, 1560, 495, 255}, "Name", -1, "", "Frame1"},
        {"Label2", {120, 2040, 495, 255}, "Path", -1, "", "Frame1"},
        {"Label3", {120, 2760, 495, 255}, "Run", -1, "", "Frame1"},
    };
    for (const Expected& e : labels) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(sameRect(window.Get<MemoryLabel>(e.name).Design().rect, e.rect));
        EXPECT_EQ(window.Get<MemoryLabel>(e.name).Caption(), e.caption);
        EXPECT_EQ(window.ParentOf(e.name), e.parent);
    }
    const auto& name = window.Get<MemoryTextBox>("txtName").Design();
    const auto& path = window.Get<MemoryTextBox>("txtPath").Design();
    const auto& programs = window.Get<MemoryListBox>("lstPrograms").Design();
    const auto& combo = window.Get<MemoryComboBox>("Combo1").Design();
    EXPECT_TRUE(sameRect(name.rect, {600, 1560, 2415, 285}));
    EXPECT_TRUE(sameRect(path.rect, {600, 2040, 2415, 285}));
    EXPECT_TRUE(sameRect(programs.rect, {600, 480, 2415, 840}));
    EXPECT_TRUE(sameRect(combo.rect, {600, 2760, 2415, 315}));
    EXPECT_EQ(name.tabIndex, 7);
    EXPECT_EQ(path.tabIndex, 8);
    EXPECT_EQ(programs.tabIndex, 12);
    EXPECT_EQ(combo.tabIndex, 13);
    // The order of these rows is part of the stored data, since an entry keeps the row index as
    // its run style. Reordering them would change the meaning of existing list files.
    EXPECT_EQ(combo.items, (std::vector<std::string>{"Normal Window", "Minimized", "Maximized"}));
    // Screen readers call each field by the label beside it, and the list by a name of its own.
    for (const auto& [label, control] :
         {std::pair{"Label1", "txtName"}, std::pair{"Label2", "txtPath"},
          std::pair{"Label3", "Combo1"}}) {
        EXPECT_EQ(window.Get<MemoryLabel>(label).Design().labelFor, control) << label;
    }
    EXPECT_EQ(programs.accessibleName, "Programs");
    for (const char* inFrame : {"txtName", "txtPath", "lstPrograms", "Combo1"}) {
        EXPECT_EQ(window.ParentOf(inFrame), "Frame1") << inFrame;
    }
    EXPECT_EQ(window.ParentOf("comBrowse"), "");
}

TEST(FrmEditLifecycle, ShowingTheOpenWindowAgainKeepsFieldsModeAndSelection) {
    EditorWorld world(kInitial);
    world.frmEdit.Show();
    world.Programs().SelectRow(1);
    world.Button("cmdEdit").Press();
    // The typed path differs from the stored /bin/b, so a second Show that loaded or refilled the
    // fields would be noticed.
    world.Path().Type("/bin/changed");
    MemoryForm* first = &world.Window();

    world.frmEdit.Show();
    EXPECT_EQ(&world.Window(), first) << "one instance";
    EXPECT_EQ(world.Window().TimesShown(), 2);
    EXPECT_EQ(world.Name().Text(), "B");
    EXPECT_EQ(world.Path().Text(), "/bin/changed");
    // The caption reveals the mode: Apply means that the edit of B is still under way.
    EXPECT_EQ(world.Button("cmdAdd_Apply").Caption(), "Apply");
    EXPECT_EQ(world.Programs().ListIndex(), 1);
    EXPECT_TRUE(world.Button("cmdEdit").Enabled());
}

// Runs the same scenario for both ways out, in a new world each time, since closing has to discard
// a half-finished edit whichever way is taken.
TEST(FrmEditLifecycle, DoneAndTheCloseBoxUnloadWithoutQuestionAndTheNextOpeningStartsAfresh) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Done!");
        EditorWorld world(kInitial);
        world.frmEdit.Show();
        // The choice is scripted first because the press opens the dialog and takes its result
        // before returning.
        world.Browser().ScriptChoice("/usr/bin/env");
        world.Button("cmdBrowse").Press();
        // The dialog is titled and filtered for programs before it opens.
        EXPECT_EQ(world.Browser().DialogTitle(), "Choose Program");
        EXPECT_EQ(world.Browser().Filter(), "Programs |*.exe");
        EXPECT_EQ(world.Path().Text(), "/usr/bin/env");
        // Leaves the window in apply mode with filled fields and a selected row, so that closing
        // has something to ask about and reopening has something to forget.
        world.Programs().SelectRow(0);
        world.Button("cmdEdit").Press();

        if (closeBox) {
            world.Window().PressCloseBox();
        } else {
            world.Button("cmdDone").Press();
        }
        EXPECT_FALSE(world.frmEdit.IsLoaded());
        EXPECT_EQ(world.forms.Find("frmEdit"), nullptr);
        EXPECT_TRUE(world.boxes.Boxes().empty());
        // The edit was never applied, so closing must not write the fields back to the list.
        EXPECT_EQ(world.list.Entries(), kInitial);

        world.frmEdit.Show();
        EXPECT_EQ(world.Name().Text(), "");
        EXPECT_EQ(world.Path().Text(), "");
        EXPECT_EQ(world.Button("cmdAdd_Apply").Caption(), "Add");
        EXPECT_FALSE(world.Button("cmdAdd_Apply").Enabled());
        EXPECT_EQ(world.Programs().ListIndex(), -1);
        EXPECT_EQ(world.Programs().Rows(), (std::vector<std::string>{"A", "B", "C"}));
        // FileName starts empty at every load: a cancelled Browse empties the path.
        world.Path().Type("/bin/typed");
        // No choice is scripted this time, so the dialog counts as cancelled. Had /usr/bin/env
        // from the first opening survived the unload, it would appear in the path here.
        world.Button("cmdBrowse").Press();
        EXPECT_EQ(world.Path().Text(), "");
    }
}

TEST(FrmEditLifecycle, ChangesOfTheListWhileTheWindowIsClosedDoNotOpenIt) {
    EditorWorld world(kInitial);
    // Covers a window that has never been loaded; the removal further down covers one that was
    // loaded and closed again.
    world.list.RefreshAll();
    EXPECT_EQ(world.forms.Find("frmEdit"), nullptr);
    world.frmEdit.Show();
    world.Button("cmdDone").Press();
    // Positions in the list count from one, unlike rows in the list box: RemoveProgram(1) takes
    // out A and leaves B and C.
    world.list.RemoveProgram(1);
    EXPECT_EQ(world.forms.Find("frmEdit"), nullptr);
    EXPECT_EQ(world.launchItems, (std::vector<std::string>{"B", "C"}));
}

TEST(FrmEditBoxes, HelpAndRemovePromptsCarryTheirTextsAndButtons) {
    // The comma belongs to the name and must reach the question unbroken.
    EditorWorld world({{"Mail, work", "/usr/bin/mail", 0}});
    world.frmEdit.Show();
    world.Button("cmdHelp").Press();
    world.Programs().SelectRow(0);
    // Scripted after Help has shown its box, so it is the question of Remove that gets the Cancel.
    world.boxes.ScriptAnswer(vbCancel);
    world.Button("cmdRemove").Press();

    const auto& boxes = world.boxes.Boxes();
    // An assertion that stops the test, because the lines below index into the boxes.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].prompt,
              "Use this dialog to change the programs in your list. To delete a program from the "
              "list simply select it from the list and press remove. To edit an existing program "
              "simply select it from the list and press edit then make the changes in the boxes "
              "below and press apply changes. To add a new program simply type the required "
              "information in the boxes provided and press add. When you have finished making "
              "your changes press done!");
    EXPECT_EQ(boxes[0].buttons, vbOKOnly);
    EXPECT_EQ(boxes[1].prompt, "Are you sure you want to remove Mail, work from the menu?");
    EXPECT_EQ(boxes[1].buttons, vbOKCancelQuestion);
    for (const auto& box : boxes) EXPECT_FALSE(box.title.has_value()) << box.prompt;
    // Cancel was the answer, so the entry is still there.
    EXPECT_EQ(world.list.Entries().size(), 1u);
}

TEST(FrmEditBoxes, TheInvalidEntryBoxHasOnlyAnOkButton) {
    EditorWorld world(kInitial);
    world.frmEdit.Show();
    // The path stays empty, which makes the entry incomplete and brings up the box.
    world.Name().Type("N");
    world.Button("cmdAdd_Apply").Press();
    ASSERT_EQ(world.boxes.Boxes().size(), 1u);
    EXPECT_EQ(world.boxes.Boxes()[0].buttons, vbOKOnly);
    EXPECT_FALSE(world.boxes.Boxes()[0].title.has_value());
}

// A double quote would end the field early in the list file, and a control character (a pasted
// line break above all) would split or spoil the record, so neither Add nor Apply lets one
// through: the box names the character and the field, and nothing at all changes.
TEST(FrmEditBadInput, ACharacterTheListCannotStoreIsRefusedAndNothingChanges) {
    struct Case {
        bool applyMode;
        std::string name, path;
        const char* field;
        std::string character;  // as the box names it
    };
    // The NUL case passes its length, 4, because a string built from the literal alone would end
    // after "Nul" and hold nothing to refuse. Where both fields are bad, 0x01 in the name and 0x1F
    // in the path, the name is reported, so it is checked first. A CR LF pair is named by its
    // first half, CR.
    const std::vector<Case> cases = {
        {false, "Say \"hi\"", "/bin/hi", "name", "a double quote (\")"},
        {false, "Hi", "/bin/hi \"x\"", "path", "a double quote (\")"},
        {true, "B\"", "/bin/b", "name", "a double quote (\")"},
        {true, "B", "\"/bin/b\"", "path", "a double quote (\")"},
        {false, "Two\r\nLines", "/bin/two", "name", "a line break (CR)"},
        {true, "B", "/bin/b\nx", "path", "a line break (LF)"},
        {false, "Tab\tbed", "/bin/t", "name", "a tab"},
        {true, std::string("Nul\0", 4), "/bin/b", "name", "a null character (NUL)"},
        {false, "Esc", "/bin/e\x1b[0m", "path", "a control character (0x1B)"},
        {true, "Del\x7f", "/bin/d", "name", "a delete character (DEL)"},
        {false, "\x01", "\x1f", "name", "a control character (0x01)"},
        // The last control character below the blank, on its own.
        {true, "B", "/bin/b\x1f", "path", "a control character (0x1F)"},
        // The first character the list cannot store is the one named.
        {false, "Say\t\"hi\"", "/bin/hi", "name", "a tab"},
        {true, "B", "/bin/b\"\r", "path", "a double quote (\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.applyMode ? "Apply, " : "Add, ") + c.field + ", " + c.character);
        EditorWorld world(kInitial);
        world.frmEdit.Show();
        if (c.applyMode) {
            world.Programs().SelectRow(1);
            world.Button("cmdEdit").Press();
        }
        world.Name().Type(c.name);
        world.Path().Type(c.path);
        // Taken after the typing and just before the press, so any difference later comes from the
        // press.
        const std::string fileBefore = *world.files.Bytes(EditorWorld::kListPath);
        // The count catches a rewrite with identical bytes, which comparing the contents would
        // miss.
        const int writesBefore = world.files.Writes();

        world.Button("cmdAdd_Apply").Press();

        EXPECT_EQ(world.boxes.Boxes().size(), 1u);
        // Skips to the next case where an assertion would end the whole test, and keeps the index
        // below within bounds.
        if (world.boxes.Boxes().empty()) continue;
        // "a tab" asks to remove "the tab", "a line break (CR)" "the line break".
        const std::string removal = c.character.substr(2, c.character.find(" (") - 2);
        EXPECT_EQ(world.boxes.Boxes()[0].prompt,
                  "The " + std::string(c.field) + " holds " + c.character +
                      ", which the program list cannot store. Please remove the " + removal +
                      " and try again.");
        EXPECT_EQ(world.boxes.Boxes()[0].buttons, vbExclamation);
        EXPECT_EQ(world.list.Entries(), kInitial);
        EXPECT_EQ(world.files.Writes(), writesBefore);
        EXPECT_EQ(*world.files.Bytes(EditorWorld::kListPath), fileBefore);
        EXPECT_EQ(world.launchItems, (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(world.Programs().Rows(), (std::vector<std::string>{"A", "B", "C"}));
        // The refused text stays in the fields, so the user can correct it without typing it
        // again.
        EXPECT_EQ(world.Name().Text(), c.name);
        EXPECT_EQ(world.Path().Text(), c.path);
        EXPECT_EQ(world.Button("cmdAdd_Apply").Caption(), c.applyMode ? "Apply" : "Add");
        EXPECT_TRUE(world.Button("cmdAdd_Apply").Enabled());
        EXPECT_EQ(world.Programs().ListIndex(), c.applyMode ? 1 : -1);
    }
}

// The printable characters next to the refused ones, the blank (0x20) and the tilde (0x7E), and
// bytes above 0x7F are stored as typed, by Add and by Apply.
TEST(FrmEditBadInput, TheCharactersBesideTheRefusedOnesAreStored) {
    EditorWorld world(kInitial);
    world.frmEdit.Show();
    world.Name().Type("Sp ace~");
    world.Path().Type("/bin/a b~\xe9");
    world.Button("cmdAdd_Apply").Press();
    // Add appends, so row 1 is still B and the new entry is row 3.
    world.Programs().SelectRow(1);
    world.Button("cmdEdit").Press();
    world.Name().Type(" B ~");
    world.Button("cmdAdd_Apply").Press();

    EXPECT_TRUE(world.boxes.Boxes().empty());
    // B keeps its path and run style 1, as only its name was typed over. The added entry has run
    // style 0, the Normal Window row that add mode starts with.
    const std::vector<Entry> stored = {{"A", "/bin/a", 0},
                                       {" B ~", "/bin/b", 1},
                                       {"C", "/bin/c", 2},
                                       {"Sp ace~", "/bin/a b~\xe9", 0}};
    EXPECT_EQ(world.list.Entries(), stored);
    EXPECT_EQ(*world.files.Bytes(EditorWorld::kListPath), FormatListFile(stored));
}

TEST(FrmEditBadInput, AnAddToAFullListIsRefusedAndNothingChanges) {
    // 32767 is the largest signed 16-bit value and the most entries the list takes. The entries
    // can be identical because names need not be unique.
    std::vector<Entry> full(32767, Entry{"P", "/bin/p", 0});
    EditorWorld world(full);
    world.frmEdit.Show();
    world.Name().Type("One too many");
    world.Path().Type("/bin/more");
    const int writesBefore = world.files.Writes();

    world.Button("cmdAdd_Apply").Press();

    ASSERT_EQ(world.boxes.Boxes().size(), 1u);
    EXPECT_NE(world.boxes.Boxes()[0].prompt.find("32,767"), std::string::npos);
    EXPECT_EQ(world.boxes.Boxes()[0].buttons, vbExclamation);
    EXPECT_EQ(world.list.Entries().size(), 32767u);
    EXPECT_EQ(world.files.Writes(), writesBefore);
    EXPECT_EQ(world.Programs().ListCount(), 32767);
    EXPECT_EQ(world.launchItems.size(), 32767u);
    EXPECT_EQ(world.Name().Text(), "One too many");
    EXPECT_EQ(world.Path().Text(), "/bin/more");
    EXPECT_TRUE(world.Button("cmdAdd_Apply").Enabled());

    // The last position still works for the other commands.
    world.Programs().SelectRow(32766);
    // Row 32766 counts from zero, so it is the program at position 32767, the highest one a full
    // list has.
    world.Button("cmdEdit").Press();
    EXPECT_EQ(world.Name().Text(), "P");
}

// Only a hand-edited file holds a run style outside the three rows. Edit shows no row for it,
// and Apply keeps it unless the user picks a row.
TEST(FrmEditBadInput, AStoredRunStyleOutsideTheRowsIsKeptUnlessTheUserPicksARow) {
    struct Case {
        std::int16_t stored;
        int pick;  // -1: no row picked
        std::int16_t storedAfter;
    };
    // A stored 7 with no pick stays 7, and with row 2 picked becomes 2. A stored -1 equals the
    // index that means no row, yet must come back as -1 and not as a default. 32767 with row 0
    // picked shows that a pick of zero counts as a pick.
    const std::vector<Case> cases = {{7, -1, 7}, {-1, -1, -1}, {7, 2, 2}, {32767, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", picked " + std::to_string(c.pick));
        EditorWorld world({{"A", "/bin/a", 0}, {"Odd", "/bin/odd", c.stored}});
        world.frmEdit.Show();
        world.Programs().SelectRow(1);
        world.Button("cmdEdit").Press();
        // Checked before any pick: with no row shown, Apply can tell an untouched run style from a
        // chosen one.
        EXPECT_EQ(world.RunStyle().ListIndex(), -1);
        world.Name().Type("Renamed");
        if (c.pick >= 0) world.RunStyle().Pick(c.pick);
        world.Button("cmdAdd_Apply").Press();

        // The path was not typed, so it must come through the edit unchanged along with the run
        // style.
        EXPECT_EQ(world.list.Entries()[1], (Entry{"Renamed", "/bin/odd", c.storedAfter}));
        EXPECT_EQ(world.files.Bytes(EditorWorld::kListPath), FormatListFile(world.list.Entries()));
        EXPECT_EQ(world.RunStyle().ListIndex(), 0) << "back in add mode, Normal Window";
        EXPECT_TRUE(world.boxes.Boxes().empty());
    }
}

// The program list warns when its file cannot be written and keeps the change in memory; the
// editor lets that box through and still shows the changed list.
TEST(FrmEditBadInput, ASaveThatFailsIsReportedAndTheChangeStaysInTheList) {
    EditorWorld world(kInitial);
    world.frmEdit.Show();
    // Set once the world is built, so the file already holds the initial list and only the changes
    // made by Add fail.
    world.files.FailChangesTo(EditorWorld::kListPath, "No space left on device");
    world.Name().Type("New");
    world.Path().Type("/bin/new");
    world.Button("cmdAdd_Apply").Press();

    ASSERT_FALSE(world.boxes.Boxes().empty());
    EXPECT_NE(world.boxes.Boxes()[0].prompt.find("No space left on device"), std::string::npos);
    EXPECT_EQ(world.boxes.Boxes()[0].buttons, vbExclamation);
    EXPECT_EQ(world.Names(), (std::vector<std::string>{"A", "B", "C", "New"}));
    EXPECT_EQ(world.Programs().Rows(), world.Names());
    EXPECT_EQ(world.launchItems, world.Names());
    // Memory and file now differ on purpose: four programs in the list, the window and the launch
    // items, and the former three in the file, whole and not cut short by the failed write.
    EXPECT_EQ(world.files.Bytes(EditorWorld::kListPath), FormatListFile(kInitial));
}

}  // namespace
}  // namespace ostrevane
