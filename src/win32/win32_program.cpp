#include "win32/win32_program.h"

#include "editor/frm_edit.h"
#include "list/module1.h"
#include "platform/app.h"
#include "platform/win32/win32_file_lookup.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_forms_runtime.h"
#include "platform/win32/win32_list_file_watcher.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_windows_folder.h"
#include "screens/frm_about.h"
#include "screens/frm_splash.h"
#include "tray/frm_icon.h"

#include <windows.h>

#include <utility>

namespace ostrevane {

std::string ExecutableFolder() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::string::size_type slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

namespace {

AppInfo RunningAppInfo() {
    AppInfo app = BuiltInAppInfo();
    app.Path = ExecutableFolder();
    return app;
}

}  // namespace

// Declared in the order they are built: each part only uses parts above it.
struct Win32Program::Parts {
    explicit Parts(std::string path) : listFilePath(std::move(path)) {}

    std::string listFilePath;
    AppInfo app = RunningAppInfo();
    Win32FormsRuntime runtime;
    Win32MessageBoxes boxes{runtime, app.Title};
    Win32FileSystem files;
    Win32WindowsFolder windowsFolder;
    Win32Tray tray{runtime};
    Win32Shell shell;
    Module1 module1{{files, boxes, windowsFolder}, listFilePath};
    frmIcon trayForm{{runtime, tray, tray, tray, shell, boxes}, module1};
    frmEdit edit{{runtime, module1, boxes}};
    Win32Registry registry;
    Win32FileLookup fileLookup;
    frmAbout about{{runtime, boxes, registry, fileLookup, shell}, app};
    // Set once the tray form has loaded the list: its file is watched from then on.
    std::unique_ptr<Win32ListFileWatcher> listFileWatcher;
    // The start-up form; its hand-over loads the tray form.
    frmSplash splash{runtime, app, [this] { HandOver(); }};

    bool editorWanted = false;

    void HandOver() {
        trayForm.Load();
        if (!trayForm.IsLoaded() || runtime.HasEnded()) return;
        if (std::exchange(editorWanted, false)) edit.Show();
        // Someone else's change of the list file is read again, and reaches the popup and the
        // editor, within a moment.
        listFileWatcher =
            std::make_unique<Win32ListFileWatcher>(runtime, module1.ListFilePath(), [this] {
                if (trayForm.IsLoaded() && !runtime.HasEnded()) module1.ReloadIfChangedOnDisk();
            });
    }
};

Win32Program::Win32Program(std::string listFilePath) {
    parts_ = std::make_unique<Parts>(std::move(listFilePath));
    Parts& p = *parts_;
    // The system ending the program unloads the tray form, which takes its icon away, and ends
    // the run time; a handler waiting in a nested loop returns without going on.
    p.runtime.EndRequested = [&p](Win32FormsRuntime::EndCause cause) {
        p.trayForm.EndProgram(
            cause == Win32FormsRuntime::EndCause::SessionEnding ? vbAppWindows : vbAppTaskManager);
    };
    p.trayForm.ShowAboutModal = [&p] { p.about.ShowModal(); };
    // "Edit Program List" opens the editor; every change of the list refills its program box
    // while it is loaded.
    p.trayForm.ShowEditor = [&p] { p.edit.Show(); };
    // Every change of the list, the editor's or one read from disk, rebuilds the popup's
    // launch items.
    p.module1.Hooks().ClearLaunchMenu = [&p] { p.trayForm.ClearLaunchItems(); };
    p.module1.Hooks().BuildLaunchMenu = [&p] { p.trayForm.BuildLaunchItems(); };
    p.module1.Hooks().Populate_List = [&p] { p.edit.Populate_List(); };
    p.module1.Hooks().ListReloaded = [&p](const auto& identityBefore) {
        p.edit.ListReloaded(identityBefore);
    };
}

Win32Program::~Win32Program() = default;

void Win32Program::Start(bool openEditor) {
    parts_->editorWanted = openEditor;
    parts_->splash.Load();
}

void Win32Program::TakeRequest(RunningCopyRequest request) {
    Parts& p = *parts_;
    if (p.runtime.HasEnded()) return;
    if (request == RunningCopyRequest::Edit) {
        // Before the tray form has taken over, the editor opens right after it.
        if (p.trayForm.IsLoaded()) {
            p.edit.Show();
        } else {
            p.editorWanted = true;
        }
    } else if (p.trayForm.IsLoaded()) {
        p.tray.ActAsIfRightButtonReleased();
    }
}

int Win32Program::Run() { return parts_->runtime.Run(); }

frmIcon& Win32Program::TrayForm() { return parts_->trayForm; }

}  // namespace ostrevane
