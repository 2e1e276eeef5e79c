#include "programs/linux/linux_program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <utility>

#include "app/wired_program.h"
#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/forms/qt_message_boxes.h"
#include "platform/qt/forms/qt_program_icon.h"
#include "platform/qt/forms/qt_wayland_activation.h"
#include "platform/qt/system/qt_file_lookup.h"
#include "platform/qt/system/qt_file_system.h"
#include "platform/qt/system/qt_list_file_watcher.h"
#include "platform/qt/system/qt_registry.h"
#include "platform/qt/system/qt_session_end.h"
#include "platform/qt/system/qt_shell.h"
#include "platform/qt/system/qt_windows_folder.h"
#include "platform/qt/tray/qt_no_tray_notice.h"
#include "platform/qt/tray/qt_tray.h"
#include "runtime/app.h"
#include "start/running_copy.h"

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
    Parts(std::string listFilePath, std::string appFolder)
        : app(RunningAppInfo(std::move(appFolder))),
          program({.runtime = runtime,
                   .boxes = boxes,
                   .files = files,
                   .windowsFolder = windowsFolder,
                   .trayWindows = tray.Windows(),
                   .notifyIcons = tray.Icons(),
                   .menus = tray.Menus(),
                   .popup = tray.Icons(),
                   .shell = shell,
                   .registry = registry,
                   .fileLookup = fileLookup,
                   .listFileWatch = listFileWatch,
                   .endRequests = sessionEnd},
                  app, std::move(listFilePath)) {}

    AppInfo app;
    // One icon, its pictures shared by the windows, the tray and the application.
    QIcon icon = ProgramIcon();
    QtFormsRuntime runtime{icon};
    QtMessageBoxes boxes{app.Title};
    QtFileSystem files;
    QtWindowsFolder windowsFolder;
    // Where no tray comes within a few seconds, the user is told how to reach the program.
    QtTray tray{runtime, icon, {.noTrayCame = TellNoTrayShows}};
    QtShell shell;
    QtRegistry registry;
    QtFileLookup fileLookup;
    QtListFileWatch listFileWatch;
    QtSessionEnd sessionEnd;
    WiredProgram program;
};

Program::Program(std::string listFilePath, std::string appFolder) {
    // The program lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrevane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ostrevane"));

    parts_ = std::make_unique<Parts>(std::move(listFilePath), std::move(appFolder));
    QGuiApplication::setWindowIcon(parts_->icon);
}

Program::~Program() = default;

void Program::Start(bool openEditor) { parts_->program.Start(openEditor); }

void Program::TakeRequest(const std::string& request, const std::string& activationToken) {
    if (parts_->runtime.HasEnded()) return;
    HandOverActivation(activationToken);
    if (const auto taken = RequestFromWord(request)) parts_->program.TakeRequest(*taken);
}

}  // namespace ostrevane
