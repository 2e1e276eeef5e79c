#include "app/wired_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/memory_file_lookup.h"
#include "platform/memory/memory_file_system.h"
#include "platform/memory/memory_forms.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_program_services.h"
#include "platform/memory/memory_registry.h"
#include "platform/memory/memory_shell.h"
#include "platform/memory/memory_tray.h"
#include "platform/memory/memory_windows_folder.h"

namespace ostrevane {
namespace {

constexpr const char* kListFile = "/opt/ostrevane/Progams.lst";

// The program as either platform wires it, on the in-memory platform.
struct MemoryProgram {
    MemoryProgram() {
        files.Put(kListFile, "\"A\",\"/usr/bin/a\",0\r\n\"C\",\"/usr/bin/c\",0\r\n");
        runtime.WhileModal = [this](MemoryForm& form) { modalForms.push_back(form.Design().name); };
    }

    // The splash's timer hands over to the tray form.
    void HandOver() { runtime.Get("frmSplash").Get<MemoryTimer>("tmrLoadControl").Elapse(); }
    // The captions of the popup the last request or click opened.
    std::vector<std::string> LastPopup() const {
        std::vector<std::string> captions;
        if (tray.Popups().empty()) return captions;
        for (const auto& item : tray.Popups().back()) captions.push_back(item.caption);
        return captions;
    }
    void ChooseInPopup(const std::string& caption) {
        tray.ChooseInNextPopup(caption);
        program.TakeRequest(RunningCopyRequest::Menu);
    }
    MemoryForm* Editor() const { return runtime.Find("frmEdit"); }
    std::vector<std::string> EditorRows() const {
        return Editor()->Get<MemoryListBox>("lstPrograms").Rows();
    }

    MemoryFormsRuntime runtime;
    MemoryMessageBoxes boxes;
    MemoryFileSystem files;
    MemoryWindowsFolder windowsFolder;
    MemoryTray tray;
    MemoryShell shell;
    MemoryRegistry registry;
    MemoryFileLookup fileLookup;
    MemoryListFileWatch watch;
    MemoryEndRequests endRequests;
    std::vector<std::string> modalForms;
    WiredProgram program{{.runtime = runtime,
                          .boxes = boxes,
                          .files = files,
                          .windowsFolder = windowsFolder,
                          .trayWindows = tray,
                          .notifyIcons = tray,
                          .menus = tray,
                          .popup = tray,
                          .shell = shell,
                          .registry = registry,
                          .fileLookup = fileLookup,
                          .listFileWatch = watch,
                          .endRequests = endRequests},
                         BuiltInAppInfo(),
                         kListFile};
};

const std::vector<std::string> kFixedItems = {"-", "Edit Program List", "About Ostrel",
                                              "Exit Ostrel"};

std::vector<std::string> WithLaunchItems(std::vector<std::string> names) {
    names.insert(names.end(), kFixedItems.begin(), kFixedItems.end());
    return names;
}

// The splash comes first; the tray form's icon, the list's launch items and the watch of its
// file come with the hand-over, and a later start's popup request opens the popup from then on.
TEST(WiredProgram, TheSplashHandsOverToTheTrayFormWhichFollowsTheListFile) {
    MemoryProgram world;
    world.program.Start(false);
    ASSERT_NE(world.runtime.Find("frmSplash"), nullptr);
    world.program.TakeRequest(RunningCopyRequest::Menu);
    EXPECT_TRUE(world.tray.Popups().empty()) << "no popup before the tray form is there";
    EXPECT_EQ(world.watch.Followed(), "");

    world.HandOver();
    EXPECT_EQ(world.runtime.Find("frmSplash"), nullptr);
    EXPECT_EQ(world.tray.Icons().size(), 1u);
    EXPECT_EQ(world.watch.Followed(), kListFile);
    EXPECT_EQ(world.Editor(), nullptr);

    world.program.TakeRequest(RunningCopyRequest::Menu);
    EXPECT_EQ(world.LastPopup(), WithLaunchItems({"A", "C"}));
}

// An Edit request (or --edit) that comes while the splash is up opens the editor right after
// the hand-over; one that comes later opens it at once.
TEST(WiredProgram, AnEditRequestBeforeTheTrayFormLoadedOpensTheEditorAfterTheHandOver) {
    for (const bool byCommandLine : {false, true}) {
        SCOPED_TRACE(byCommandLine ? "--edit" : "a later start's request");
        MemoryProgram world;
        world.program.Start(byCommandLine);
        if (!byCommandLine) world.program.TakeRequest(RunningCopyRequest::Edit);
        EXPECT_EQ(world.Editor(), nullptr);
        world.HandOver();
        ASSERT_NE(world.Editor(), nullptr);
        EXPECT_TRUE(world.Editor()->Visible());
        EXPECT_EQ(world.EditorRows(), (std::vector<std::string>{"A", "C"}));
    }

    MemoryProgram world;
    world.program.Start(false);
    world.HandOver();
    EXPECT_EQ(world.Editor(), nullptr);
    world.program.TakeRequest(RunningCopyRequest::Edit);
    ASSERT_NE(world.Editor(), nullptr);
    EXPECT_TRUE(world.Editor()->Visible());
}

// The system ends the program while the start-up's warning (lines of the list that do not
// parse) is open: the icon goes, the run time ends, and the hand-over goes no further: no
// editor, no watch of the file, no request taken afterwards.
TEST(WiredProgram, AnEndRequestInsideTheStartUpBoxEndsTheProgramThere) {
    for (const auto cause : {EndRequests::Cause::SessionEnding, EndRequests::Cause::Stopped}) {
        SCOPED_TRACE(cause == EndRequests::Cause::SessionEnding ? "session" : "stopped");
        MemoryProgram world;
        world.files.Put(kListFile, "\"A\",\"/usr/bin/a\",0\r\nnot a record\r\n");
        world.boxes.ScriptWhileOpen([&] {
            EXPECT_EQ(world.tray.Icons().size(), 1u);
            world.endRequests.RequestEnd(cause);
        });
        world.program.Start(true);
        world.HandOver();

        EXPECT_EQ(world.boxes.Boxes().size(), 1u);
        EXPECT_TRUE(world.tray.Icons().empty());
        EXPECT_TRUE(world.runtime.HasEnded());
        EXPECT_EQ(world.Editor(), nullptr);
        EXPECT_EQ(world.watch.Followed(), "");
        world.program.TakeRequest(RunningCopyRequest::Edit);
        world.program.TakeRequest(RunningCopyRequest::Menu);
        EXPECT_EQ(world.Editor(), nullptr);
        EXPECT_TRUE(world.tray.Popups().empty());
    }
}

// Someone else changes the file while the editor is open: the popup and the editor's box show
// the list as it is now, and the entry selected in the editor stays selected where it moved.
TEST(WiredProgram, AReloadWhileTheEditorIsLoadedReachesThePopupAndTheEditor) {
    MemoryProgram world;
    world.program.Start(true);
    world.HandOver();
    ASSERT_NE(world.Editor(), nullptr);
    world.Editor()->Get<MemoryListBox>("lstPrograms").SelectRow(1);  // C

    world.files.Put(
        kListFile,
        "\"A\",\"/usr/bin/a\",0\r\n\"B\",\"/usr/bin/b\",0\r\n\"C\",\"/usr/bin/c\",0\r\n");
    world.watch.ReportChange();

    EXPECT_EQ(world.EditorRows(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(world.Editor()->Get<MemoryListBox>("lstPrograms").ListIndex(), 2);
    world.program.TakeRequest(RunningCopyRequest::Menu);
    EXPECT_EQ(world.LastPopup(), WithLaunchItems({"A", "B", "C"}));
}

// The popup's commands reach the other forms, and the editor's changes reach the popup.
TEST(WiredProgram, ThePopupsCommandsAndTheEditorsChangesReachOneAnother) {
    MemoryProgram world;
    world.program.Start(false);
    world.HandOver();

    world.ChooseInPopup("About Ostrel");
    EXPECT_EQ(world.modalForms, std::vector<std::string>{"frmAbout"});

    world.ChooseInPopup("Edit Program List");
    ASSERT_NE(world.Editor(), nullptr);
    world.Editor()->Get<MemoryTextBox>("txtName").Type("B");
    world.Editor()->Get<MemoryTextBox>("txtPath").Type("/usr/bin/b");
    world.Editor()->Get<MemoryButton>("cmdAdd_Apply").Press();
    EXPECT_EQ(world.EditorRows(), (std::vector<std::string>{"A", "C", "B"}));
    world.program.TakeRequest(RunningCopyRequest::Menu);
    EXPECT_EQ(world.LastPopup(), WithLaunchItems({"A", "C", "B"}));

    world.ChooseInPopup("Exit Ostrel");
    EXPECT_TRUE(world.runtime.HasEnded());
    EXPECT_TRUE(world.tray.Icons().empty());
}

}  // namespace
}  // namespace ostrevane
