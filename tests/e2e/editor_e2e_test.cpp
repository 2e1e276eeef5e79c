#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "e2e/e2e_fixture.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

// The real program with an XEmbed tray and a list of two entries, each a small script that
// leaves a marker file when it runs; a third script waits to be added through the editor.
class EditorEndToEnd : public EndToEndTest {
protected:
    EditorEndToEnd() {
        for (const char* name : {"first", "second", "third"}) WriteMarkerScript(name);
        WriteList(ScriptRecord("First", "first", 0) + ScriptRecord("Second", "second", 1));
    }

    fs::path Script(const std::string& name) const { return session_->Root() / (name + ".sh"); }
    // A line of the list file that starts one of the scripts.
    std::string ScriptRecord(const std::string& name, const std::string& script, int style) const {
        return Record(name, Script(script).string(), style);
    }
    std::string ListFileBytes() const { return Bytes(ListFile()); }

    // "Edit Program List" stands third from the bottom, below the separator; the last entry
    // of the list stands right above the separator, fourth from the bottom.
    void OpenEditorFromThePopup() { ChooseFromBottom(3); }
    void LaunchTheLastEntry() { ChooseFromBottom(4); }

    // The program's windows outside the tray. The editor, 4710 x 4200 twips, is far larger
    // than the popup and the message boxes.
    std::optional<WindowInfo> ProgramWindow(bool editor) const {
        const auto panel = session_->TrayPanel();
        for (const WindowInfo& window : session_->Windows("Ostrevane")) {
            if (panel && window.Inside(*panel)) continue;
            if ((window.width >= 250 && window.height >= 250) == editor) return window;
        }
        return std::nullopt;
    }
    std::optional<WindowInfo> SmallWindow() const { return ProgramWindow(false); }
    std::optional<WindowInfo> WaitForEditor() const {
        std::optional<WindowInfo> editor;
        WaitUntil([&] { return (editor = ProgramWindow(true)).has_value(); }, 5s);
        return editor;
    }

    // Clicks the editor at a point given in twips from its client area's top-left corner.
    void ClickAt(const WindowInfo& editor, int twipsX, int twipsY) const {
        const double twipsPerPixel = 4710.0 / editor.width;
        session_->MoveMouse(editor.x + static_cast<int>(std::lround(twipsX / twipsPerPixel)),
                            editor.y + static_cast<int>(std::lround(twipsY / twipsPerPixel)));
        session_->Click(1);
        std::this_thread::sleep_for(150ms);
    }
    // Centres of the controls, with the frame's offset of 120 twips added.
    enum class Field { Name, Path };
    void ClickField(const WindowInfo& e, Field field) const {
        ClickAt(e, 120 + 600 + 1207, 120 + (field == Field::Name ? 1560 : 2040) + 142);
    }
    void ClickAddApply(const WindowInfo& e) const {
        ClickAt(e, 120 + 3240 + 547, 120 + 1560 + 187);
    }
    void ClickEdit(const WindowInfo& e) const { ClickAt(e, 120 + 3240 + 547, 120 + 960 + 187); }
    void ClickRemove(const WindowInfo& e) const { ClickAt(e, 120 + 3240 + 547, 120 + 480 + 187); }
    // The user selects the last row of the program box: a click into it, then End.
    void SelectLastRow(const WindowInfo& e) const {
        ClickAt(e, 120 + 600 + 300, 120 + 480 + 120);
        session_->Keys({"End"});
    }

    void Type(const WindowInfo& editor, Field field, const std::string& text) const {
        ClickField(editor, field);
        session_->Run({"xdotool", "type", "--delay", "20", text});
    }
    // What a field holds, copied to the clipboard as the user would.
    std::string FieldText(const WindowInfo& editor, Field field) const {
        ClickField(editor, field);
        session_->Keys({"ctrl+a", "ctrl+c"});
        return session_->Run({OSTREVANE_CLIPBOARD_TEXT});
    }
    // Starts the tray and the program and opens the editor from the popup.
    std::optional<WindowInfo> StartWithTheEditorOpen() {
        session_->StartTray();
        session_->StartProgram(OSTREVANE_EXECUTABLE);
        OpenEditorFromThePopup();
        return WaitForEditor();
    }

    // The name of the program box's last row, loaded into the fields by Edit.
    std::string LastRowName(const WindowInfo& editor) const {
        SelectLastRow(editor);
        ClickEdit(editor);
        return FieldText(editor, Field::Name);
    }
};

TEST_F(EditorEndToEnd, AnAddedEntryReachesTheFileThePopupAndTheBoxAndARemoveTakesItFromAll) {
    const auto editor = StartWithTheEditorOpen();
    ASSERT_TRUE(editor.has_value()) << "Edit Program List opened no editor";

    Type(*editor, Field::Name, "Third");
    Type(*editor, Field::Path, Script("third").string());
    session_->Screenshot("editor-filled");
    ClickAddApply(*editor);
    const std::string withThird = ScriptRecord("First", "first", 0) +
                                  ScriptRecord("Second", "second", 1) +
                                  ScriptRecord("Third", "third", 0);
    EXPECT_TRUE(WaitUntil([&] { return ListFileBytes() == withThird; }, 5s))
        << "the list file holds:\n"
        << ListFileBytes();

    LaunchTheLastEntry();
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(Marker("third")); }))
        << "the popup's last entry is not the one added";
    EXPECT_EQ(LastRowName(*editor), "Third");
    EXPECT_EQ(FieldText(*editor, Field::Path), Script("third").string());
    session_->Screenshot("editor");

    // The last row is still selected: Remove it and confirm with OK (the default button).
    ClickRemove(*editor);
    ASSERT_TRUE(WaitUntil([&] { return SmallWindow().has_value(); }, 5s)) << "no confirmation box";
    session_->Screenshot("remove-prompt");
    session_->Keys({"Return"});
    const std::string withoutThird =
        ScriptRecord("First", "first", 0) + ScriptRecord("Second", "second", 1);
    EXPECT_TRUE(WaitUntil([&] { return ListFileBytes() == withoutThird; }, 5s))
        << "the list file holds:\n"
        << ListFileBytes();

    LaunchTheLastEntry();
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(Marker("second")); }))
        << "the popup's last entry is not the one before the removed one";
    EXPECT_EQ(LastRowName(*editor), "Second");
    session_->Screenshot("editor-after-remove");
    EXPECT_TRUE(session_->ProgramRunning());
}

TEST_F(EditorEndToEnd, ExitWithTheEditorOpenEndsTheProgramWithoutAQuestion) {
    session_->StartTray();
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    OpenEditorFromThePopup();
    const auto editor = WaitForEditor();
    ASSERT_TRUE(editor.has_value());
    Type(*editor, Field::Name, "Unsaved");
    const std::string before = ListFileBytes();

    ChooseFromBottom(1);  // Exit Ostrel
    EXPECT_EQ(session_->WaitForProgramExit(), 0);
    EXPECT_EQ(ListFileBytes(), before);
    EXPECT_FALSE(session_->TrayIcon("Ostrevane").has_value()) << "the icon outlived the program";
}

// The user edits the first entry by keyboard alone while another program changes that entry in
// the file. Apply then writes nothing over their change: every press shows the box, and the
// typed name stays in the field.
TEST_F(EditorEndToEnd, ApplyAfterTheEditedEntryChangedOnDiskKeepsTheTypedText) {
    const auto editor = StartWithTheEditorOpen();
    ASSERT_TRUE(editor.has_value()) << "Edit Program List opened no editor";
    ClickAt(*editor, 120 + 60, 120 + 3300);  // the frame's bare surface: the focus stays on Done!

    // The tab order from "Done!": back to the program box, where Down and Up select the first
    // row; on
    // through the run-style box, Done!, Help and Remove to Edit; on through Apply and Cancel to
    // the name field.
    session_->Keys({"shift+Tab", "shift+Tab", "Down", "Up"});
    session_->Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "space"});
    session_->Keys({"Tab", "Tab", "Tab", "ctrl+a"});
    session_->Run({"xdotool", "type", "--delay", "20", "First-mine"});

    const std::string theirs =
        ScriptRecord("First", "third", 0) + ScriptRecord("Second", "second", 1);
    WriteList(theirs);
    std::this_thread::sleep_for(1s);  // the program reads the changed file within a moment
    session_->Screenshot("typed");

    session_->Keys({"shift+Tab", "shift+Tab"});  // back through Cancel to Apply
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE("Apply pressed " + std::to_string(press) + " times");
        session_->Keys({"space"});
        std::optional<WindowInfo> box;
        ASSERT_TRUE(WaitUntil([&] { return (box = SmallWindow()).has_value(); }, 5s)) << "no box";
        session_->MoveMouse(box->x + 8, box->y + 8);
        session_->Click(1);
        session_->Keys({"ctrl+c"});
        EXPECT_NE(session_->Run({OSTREVANE_CLIPBOARD_TEXT}).find("Nothing was changed"),
                  std::string::npos);
        session_->Screenshot("box-" + std::to_string(press));
        session_->Keys({"Return"});
        ASSERT_TRUE(WaitUntil([&] { return !SmallWindow().has_value(); }, 5s)) << "the box stayed";
    }
    EXPECT_EQ(ListFileBytes(), theirs);
    EXPECT_EQ(FieldText(*editor, Field::Name), "First-mine");
    EXPECT_EQ(FieldText(*editor, Field::Path), Script("first").string());
    EXPECT_TRUE(session_->ProgramRunning());
}

// On a desktop with a window manager and another program's window: the editor is a listed
// window of its own, and each box it shows, and the About box over it, belongs to it and hands
// the focus back to it when it closes, not to the other program.
TEST_F(EditorEndToEnd, OnADesktopEveryBoxBelongsToTheEditorAndGivesItTheFocusBack) {
    session_->StartWindowManager(E2eSession::WindowManager::Xfwm4);
    session_->StartTray();
    session_->StartOtherProgram({"xlogo"});
    ASSERT_TRUE(session_->WaitForWindow("xlogo").has_value());
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    OpenEditorFromThePopup();
    const auto editor = WaitForEditor();
    ASSERT_TRUE(editor.has_value());

    // Listed in the task bar and reached by the window switcher like any window.
    EXPECT_EQ(session_->TransientFor(editor->id), "");
    EXPECT_EQ(session_->Property(editor->id, "_NET_WM_STATE").find("SKIP_TASKBAR"),
              std::string::npos);
    EXPECT_NE(session_->Property("-root", "_NET_CLIENT_LIST").find(editor->id), std::string::npos);

    ClickAt(*editor, 120 + 60, 120 + 3300);  // the frame's bare surface
    ASSERT_TRUE(WaitUntil([&] { return session_->ActiveWindow() == editor->id; }, 5s));

    // Shows a box with `act`, checks whose it is, answers it with `key` and waits for the
    // focus to come back.
    const auto box = [&](const char* what, const std::function<void()>& act, const char* key,
                         const std::string& title = "Ostrevane") {
        SCOPED_TRACE(what);
        act();
        std::optional<WindowInfo> shown;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const WindowInfo& window : session_->Windows(title)) {
                    if (window.id != editor->id &&
                        !(session_->TrayPanel() && window.Inside(*session_->TrayPanel()))) {
                        shown = window;
                    }
                }
                return shown.has_value();
            },
            5s))
            << "no box";
        EXPECT_EQ(session_->TransientFor(shown->id), editor->id) << "the box is not the editor's";
        session_->Screenshot(std::string(what) + "-open");
        session_->Keys({key});
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (const WindowInfo& window : session_->Windows(title)) {
                    if (window.id == shown->id) return false;
                }
                return true;
            },
            5s))
            << "the box stayed";
        EXPECT_TRUE(WaitUntil([&] { return session_->ActiveWindow() == editor->id; }, 3s))
            << "the focus went to " << session_->ActiveWindow() << ", not to the editor "
            << editor->id;
    };

    box(
        "help", [&] { ClickAt(*editor, 2160 + 547, 3720 + 187); }, "Return");
    box(
        "double-quote",
        [&] {
            Type(*editor, Field::Name, "Say \"hi\"");
            Type(*editor, Field::Path, Script("third").string());
            ClickAddApply(*editor);
        },
        "Return");
    box(
        "remove",
        [&] {
            SelectLastRow(*editor);
            ClickRemove(*editor);
        },
        "Escape");
    box(
        "about", [&] { ChooseFromBottom(2); }, "Return", "About Ostrevane");
    EXPECT_TRUE(session_->ProgramRunning());
}

// Asked for again, by a later start's --edit or by the popup's item, an editor that is
// minimized or behind another program's window comes to the front with the keyboard, on a
// window manager that holds back the focus of windows that ask for it themselves.
TEST_F(EditorEndToEnd, AnEditorMinimizedOrBehindComesBackToTheFrontWithTheFocus) {
    session_->StartWindowManager(E2eSession::WindowManager::Xfwm4);
    session_->StartTray();
    session_->StartOtherProgram({"xlogo"});
    const auto other = session_->WaitForWindow("xlogo");
    ASSERT_TRUE(other.has_value());
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    OpenEditorFromThePopup();
    const auto editor = WaitForEditor();
    ASSERT_TRUE(editor.has_value());
    ASSERT_TRUE(WaitUntil([&] { return session_->ActiveWindow() == editor->id; }, 5s));

    struct Case {
        const char* what;
        bool minimized;
        bool fromThePopup;
    };
    for (const Case& c :
         {Case{"minimized, --edit", true, false}, Case{"behind, --edit", false, false},
          Case{"minimized, the popup", true, true}, Case{"behind, the popup", false, true}}) {
        SCOPED_TRACE(c.what);
        if (c.minimized) {
            session_->Run({"xdotool", "windowminimize", editor->id});
            ASSERT_TRUE(WaitUntil([&] { return !ProgramWindow(true).has_value(); }, 5s));
        } else {
            session_->Run({"xdotool", "windowactivate", other->id});
            ASSERT_TRUE(WaitUntil([&] { return session_->ActiveWindow() == other->id; }, 5s));
        }
        if (c.fromThePopup) {
            OpenEditorFromThePopup();
        } else {
            EXPECT_EQ(session_->StartAgain({"--edit"}).status, 0);
        }
        EXPECT_TRUE(WaitUntil([&] { return session_->ActiveWindow() == editor->id; }, 5s))
            << "the focus is on " << session_->ActiveWindow() << ", not on the editor "
            << editor->id;
        EXPECT_TRUE(ProgramWindow(true).has_value()) << "the editor is not on the screen";
        session_->Screenshot(std::string(c.minimized ? "minimized" : "behind") +
                             (c.fromThePopup ? "-popup" : "-edit"));
    }
}

}  // namespace
}  // namespace ostrevane::e2e
