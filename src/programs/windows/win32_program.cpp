/*
 * Builds the Windows services and the shared WiredProgram into one object, and finds the
 * executable's folder. Parts owns the services, and WiredProgram receives them by name, with the
 * one tray object filling four roles and the runtime two. Start and TakeRequest go straight to
 * WiredProgram, while Run enters the runtime's event loop and returns its exit code.
 */
#include "programs/windows/win32_program.h"

#include "app/wired_program.h"
#include "platform/win32/win32_file_lookup.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_forms_runtime.h"
#include "platform/win32/win32_list_file_watcher.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_windows_folder.h"
#include "runtime/app.h"

#include <windows.h>

#include <utility>

namespace ostrevane {

std::string ExecutableFolder() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A result equal to the buffer size means the path was cut off, so the buffer doubles,
        // from 260 to 520 characters, and the call is repeated. A failed call returns 0, which
        // ends the loop with an empty path and so an empty folder.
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
    // The services are named here before the member list shows them, but program is declared last,
    // so they are already built. Destruction runs in reverse, so program goes while its services
    // still exist.
    explicit Parts(std::string listFilePath)
        : program({.runtime = runtime,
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
                   .listFileWatch = listFileWatch,
                   .endRequests = runtime},
                  app, std::move(listFilePath)) {}

    AppInfo app = RunningAppInfo();
    Win32FormsRuntime runtime;
    Win32MessageBoxes boxes{runtime, app.Title};
    Win32FileSystem files;
    Win32WindowsFolder windowsFolder;
    Win32Tray tray{runtime};
    Win32Shell shell;
    Win32Registry registry;
    Win32FileLookup fileLookup;
    Win32ListFileWatch listFileWatch{runtime};
    WiredProgram program;
};

Win32Program::Win32Program(std::string listFilePath)
    : parts_(std::make_unique<Parts>(std::move(listFilePath))) {}

Win32Program::~Win32Program() = default;

void Win32Program::Start(bool openEditor) { parts_->program.Start(openEditor); }

void Win32Program::TakeRequest(RunningCopyRequest request) { parts_->program.TakeRequest(request); }

int Win32Program::Run() { return parts_->runtime.Run(); }

}  // namespace ostrevane
