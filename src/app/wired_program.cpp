#include "app/wired_program.h"

#include <utility>

#include "editor/frm_edit.h"
#include "list/module1.h"
#include "platform/end_request.h"
#include "platform/list_file_watch.h"
#include "platform/popup_request.h"
#include "screens/frm_about.h"
#include "screens/frm_splash.h"
#include "tray/frm_icon.h"

namespace ostrevane {

// Declared in the order they are built: each part only uses parts above it.
struct WiredProgram::Parts {
    Parts(ProgramServices s, AppInfo appInfo, std::string listFile)
        : services(s), app(std::move(appInfo)), listFilePath(std::move(listFile)) {}

    ProgramServices services;
    AppInfo app;
    std::string listFilePath;
    Module1 module1{{services.files, services.boxes, services.windowsFolder}, listFilePath};
    frmIcon trayForm{{services.runtime, services.trayWindows, services.notifyIcons, services.menus,
                      services.shell, services.boxes},
                     module1};
    frmEdit edit{{services.runtime, module1, services.boxes}};
    frmAbout about{
        {services.runtime, services.boxes, services.registry, services.fileLookup, services.shell},
        app};
    // Set once the tray form has loaded the list: its file is followed from then on.
    std::unique_ptr<ListFileWatch::Following> listFileFollowed;
    // The start-up form; its hand-over loads the tray form.
    frmSplash splash{services.runtime, app, [this] { HandOver(); }};

    bool editorWanted = false;

    bool Running() const { return trayForm.IsLoaded() && !services.runtime.HasEnded(); }

    void HandOver() {
        trayForm.Load();
        if (!Running()) return;
        if (std::exchange(editorWanted, false)) edit.Show();
        // Someone else's change of the list file is read again, and reaches the popup and the
        // editor, within a moment.
        listFileFollowed = services.listFileWatch.Follow(module1.ListFilePath(), [this] {
            if (Running()) module1.ReloadIfChangedOnDisk();
        });
    }
};

WiredProgram::WiredProgram(ProgramServices services, AppInfo app, std::string listFilePath)
    : parts_(std::make_unique<Parts>(services, std::move(app), std::move(listFilePath))) {
    Parts& p = *parts_;
    // The system ending the program unloads the tray form, which takes its icon away, and ends
    // the run time. It may come while a handler waits in a nested loop (the start-up warning,
    // a confirmation, the About box); that handler returns without going on.
    services.endRequests.WhenEndRequested([&p](EndRequests::Cause cause) {
        p.trayForm.EndProgram(cause == EndRequests::Cause::SessionEnding ? vbAppWindows
                                                                         : vbAppTaskManager);
    });
    // "Edit Program List" opens the editor modeless, "About Ostrel" the About box modal.
    p.trayForm.ShowEditor = [&p] { p.edit.Show(); };
    p.trayForm.ShowAboutModal = [&p] { p.about.ShowModal(); };
    // Every change of the list, the editor's or one read from disk, rebuilds the popup's launch
    // items, and refills the editor's program box while it is loaded.
    p.module1.Hooks().ClearLaunchMenu = [&p] { p.trayForm.ClearLaunchItems(); };
    p.module1.Hooks().BuildLaunchMenu = [&p] { p.trayForm.BuildLaunchItems(); };
    p.module1.Hooks().Populate_List = [&p] { p.edit.Populate_List(); };
    p.module1.Hooks().ListReloaded = [&p](const auto& identityBefore) {
        p.edit.ListReloaded(identityBefore);
    };
}

WiredProgram::~WiredProgram() { parts_->services.endRequests.WhenEndRequested(nullptr); }

void WiredProgram::Start(bool openEditor) {
    parts_->editorWanted = openEditor;
    parts_->splash.Load();
}

void WiredProgram::TakeRequest(RunningCopyRequest request) {
    Parts& p = *parts_;
    if (p.services.runtime.HasEnded()) return;
    if (request == RunningCopyRequest::Edit) {
        // Before the tray form has taken over, the editor opens right after it.
        if (p.trayForm.IsLoaded()) {
            p.edit.Show();
        } else {
            p.editorWanted = true;
        }
    } else if (p.trayForm.IsLoaded()) {
        p.services.popup.ActAsIfRightButtonReleased();
    }
}

Module1& WiredProgram::List() { return parts_->module1; }
frmEdit& WiredProgram::Editor() { return parts_->edit; }

}  // namespace ostrevane
