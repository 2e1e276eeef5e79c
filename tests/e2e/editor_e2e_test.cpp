#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/e2e_session.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

// The real program with an XEmbed tray and a list of two entries, each a small script that
// leaves a marker file when it runs; a third script waits to be added through the editor.
class EditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        session_ = std::make_unique<E2eSession>(std::string("editor-") + test->name(),
                                                OSTREVANE_E2E_ARTEFACTS);
        for (const char* name : {"first", "second", "third"}) {
            std::ofstream(Script(name)) << "#!/bin/sh\ntouch \"" << Marker(name).string() << "\"\n";
            chmod(Script(name).c_str(), 0755);
        }
        std::ofstream(ListFile(), std::ios::binary)
            << Record("First", "first", 0) << Record("Second", "second", 1);
    }

    fs::path Script(const std::string& name) const { return session_->Root() / (name + ".sh"); }
    fs::path Marker(const std::string& name) const { return session_->Root() / (name + ".ran"); }
    fs::path ListFile() const { return session_->AppFolder() / "Progams.lst"; }
    std::string Record(const std::string& name, const std::string& script, int style) const {
        return "\"" + name + "\",\"" + Script(script).string() + "\"," + std::to_string(style) +
               "\r\n";
    }
    std::string ListFileBytes() const {
        std::ifstream in(ListFile(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Opens the popup on the tray icon and chooses an item counted from the bottom (1: Exit).
    void ChooseFromBottom(int fromBottom) const {
        std::optional<WindowInfo> icon;
        ASSERT_TRUE(
            WaitUntil([&] { return (icon = session_->TrayIcon("Ostrevane")).has_value(); }, 15s))
            << "the icon never reached the tray";
        session_->MoveMouse(icon->CenterX(), icon->CenterY());
        session_->Click(3);
        ASSERT_TRUE(WaitUntil([&] { return SmallWindow().has_value(); }, 5s)) << "no popup";
        std::vector<std::string> keys(static_cast<std::size_t>(fromBottom), "Up");
        keys.push_back("Return");
        session_->Keys(keys);
    }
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
    // The name of the program box's last row, loaded into the fields by Edit.
    std::string LastRowName(const WindowInfo& editor) const {
        SelectLastRow(editor);
        ClickEdit(editor);
        return FieldText(editor, Field::Name);
    }

    std::unique_ptr<E2eSession> session_;
};

TEST_F(EditorEndToEnd, AnAddedEntryReachesTheFileThePopupAndTheBoxAndARemoveTakesItFromAll) {
    session_->StartTray();
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    OpenEditorFromThePopup();
    const auto editor = WaitForEditor();
    ASSERT_TRUE(editor.has_value()) << "Edit Program List opened no editor";

    Type(*editor, Field::Name, "Third");
    Type(*editor, Field::Path, Script("third").string());
    session_->Screenshot("editor-filled");
    ClickAddApply(*editor);
    const std::string withThird =
        Record("First", "first", 0) + Record("Second", "second", 1) + Record("Third", "third", 0);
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
    const std::string withoutThird = Record("First", "first", 0) + Record("Second", "second", 1);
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
}

}  // namespace
}  // namespace ostrevane::e2e
