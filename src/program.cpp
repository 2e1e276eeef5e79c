#include "program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <utility>

#include "editor/frm_edit.h"
#include "list/module1.h"
#include "platform/app.h"
#include "platform/qt/linux_registry.h"
#include "platform/qt/linux_shell.h"
#include "platform/qt/list_file_watcher.h"
#include "platform/qt/no_tray_notice.h"
#include "platform/qt/program_icon.h"
#include "platform/qt/qt_file_lookup.h"
#include "platform/qt/qt_file_system.h"
#include "platform/qt/qt_forms_runtime.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_session_end.h"
#include "platform/qt/qt_tray.h"
#include "platform/qt/qt_windows_folder.h"
#include "platform/qt/wayland_activation.h"
#include "platform/running_copy.h"
#include "screens/frm_about.h"
#include "screens/frm_splash.h"
#include "tray/frm_icon.h"

namespace ostrevane {
namespace {

AppInfo RunningAppInfo(std::string appFolder) {
    AppInfo app = BuiltInAppInfo();
    app.Path = std::move(appFolder);
    return app;
}

}  // namespace

// Declared in the order they are built: each part only uses parts above it.
struct Program::Parts {
    Parts(std::string listFile, std::string appFolder)
        : listFilePath(std::move(listFile)), app(RunningAppInfo(std::move(appFolder))) {}

    std::string listFilePath;
    AppInfo app;
    // One icon, its pictures shared by the windows, the tray and the application.
    QIcon icon = ProgramIcon();
    QtFormsRuntime runtime{icon};
    QtMessageBoxes boxes{app.Title};
    QtFileSystem files;
    QtWindowsFolder windowsFolder;
    // Where no tray comes within a few seconds, the user is told how to reach the program.
    QtTray tray{runtime, icon, {.noTrayCame = TellNoTrayShows}};
    LinuxShell shell;
    Module1 module1{{.files = files, .boxes = boxes, .windowsFolder = windowsFolder}, listFilePath};
    frmIcon trayForm{{.runtime = runtime,
                      .windows = tray.Windows(),
                      .notifyIcons = tray.Icons(),
                      .menus = tray.Menus(),
                      .shell = shell,
                      .boxes = boxes},
                     module1};
    frmEdit edit{{.forms = runtime, .list = module1, .boxes = boxes}};
    LinuxRegistry registry;
    QtFileLookup fileLookup;
    frmAbout about{{.runtime = runtime,
                    .messageBoxes = boxes,
                    .registry = registry,
                    .files = fileLookup,
                    .shell = shell},
                   app};
    // Set once the tray form has loaded the list: its file is watched from then on.
    std::unique_ptr<ListFileWatcher> listFileWatcher;
    // The start-up form; its hand-over loads the tray form.
    frmSplash splash{runtime, app, [this] { HandOver(); }};
    QtSessionEnd sessionEnd;

    bool editorWanted = false;

    void HandOver() {
        trayForm.Load();
        if (!trayForm.IsLoaded() || runtime.HasEnded()) return;
        if (std::exchange(editorWanted, false)) edit.Show();
        // Someone else's change of the list file is read again, and reaches the popup and the
        // editor, within a moment.
        listFileWatcher = std::make_unique<ListFileWatcher>(module1.ListFilePath(), [this] {
            if (trayForm.IsLoaded() && !runtime.HasEnded()) module1.ReloadIfChangedOnDisk();
        });
    }
};

Program::Program(std::string listFilePath, std::string appFolder) {
    // The program lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrevane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ostrevane"));

    parts_ = std::make_unique<Parts>(std::move(listFilePath), std::move(appFolder));
    Parts& p = *parts_;
    QGuiApplication::setWindowIcon(p.icon);
    // The system ending the program unloads the tray form, which takes its icon away, and ends
    // the run time. It may come while a handler waits in a nested loop (the start-up warning,
    // a confirmation, the About box); that handler returns without going on.
    p.sessionEnd.EndRequested = [&p](QtSessionEnd::Cause cause) {
        p.trayForm.EndProgram(cause == QtSessionEnd::Cause::Signal ? vbAppTaskManager
                                                                   : vbAppWindows);
    };
    // "Edit Program List" opens the editor modeless, "About Ostrel" the About box modal.
    p.trayForm.ShowEditor = [&p] { p.edit.Show(); };
    p.trayForm.ShowAboutModal = [&p] { p.about.ShowModal(); };
    // Every change of the list rebuilds the popup's launch items, and refills the editor's
    // program box while it is loaded.
    p.module1.Hooks().ClearLaunchMenu = [&p] { p.trayForm.ClearLaunchItems(); };
    p.module1.Hooks().BuildLaunchMenu = [&p] { p.trayForm.BuildLaunchItems(); };
    p.module1.Hooks().Populate_List = [&p] { p.edit.Populate_List(); };
    p.module1.Hooks().ListReloaded = [&p](const auto& identityBefore) {
        p.edit.ListReloaded(identityBefore);
    };
}

Program::~Program() = default;

void Program::Start(bool openEditor) {
    parts_->editorWanted = openEditor;
    parts_->splash.Load();
}

void Program::TakeRequest(const std::string& request, const std::string& activationToken) {
    Parts& p = *parts_;
    if (p.runtime.HasEnded()) return;
    HandOverActivation(activationToken);
    const auto taken = RequestFromWord(request);
    if (taken == RunningCopyRequest::Edit) {
        // Before the tray form has taken over, the editor opens right after it.
        if (p.trayForm.IsLoaded()) {
            p.edit.Show();
        } else {
            p.editorWanted = true;
        }
    } else if (taken == RunningCopyRequest::Menu && p.trayForm.IsLoaded()) {
        p.tray.Icons().ActAsIfRightButtonReleased();
    }
}

frmIcon& Program::TrayForm() { return parts_->trayForm; }

}  // namespace ostrevane
