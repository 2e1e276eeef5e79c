#pragma once

#include <memory>
#include <string>

#include "runtime/app.h"
#include "start/running_copy.h"

namespace ostrevane {

class EndRequests;
class Module1;
class frmEdit;
class FileLookup;
class FileSystem;
class FormsRuntime;
class ListFileWatch;
class MenuApi;
class MessageBoxes;
class NotifyIcons;
class PopupRequest;
class ProgramShell;
class Registry;
class TrayWindows;
class WindowsFolder;

// What a platform hands the program: every service its forms and its list reach.
struct ProgramServices {
    FormsRuntime& runtime;
    MessageBoxes& boxes;
    FileSystem& files;
    WindowsFolder& windowsFolder;
    TrayWindows& trayWindows;
    NotifyIcons& notifyIcons;
    MenuApi& menus;
    PopupRequest& popup;
    ProgramShell& shell;
    Registry& registry;
    FileLookup& fileLookup;
    ListFileWatch& listFileWatch;
    EndRequests& endRequests;
};

// The program's forms and its list, wired to one another the same way on every platform: the
// splash hands over to the tray form, which then follows the list file; every change of the
// list reaches the popup and the editor; the system's end request ends the program; a later
// start's request opens the popup or the editor. The services must outlive it.
class WiredProgram {
public:
    // `app.Path` is the folder of the program the user started; `listFilePath` the list file.
    WiredProgram(ProgramServices services, AppInfo app, std::string listFilePath);
    ~WiredProgram();
    WiredProgram(const WiredProgram&) = delete;
    WiredProgram& operator=(const WiredProgram&) = delete;

    // Brings up the first form; the event loop does the rest. With `openEditor` the list editor
    // opens once the tray form has taken over.
    void Start(bool openEditor);
    // A request a later start handed over: the popup at the pointer, as a click on the icon
    // would open it, or the list editor. Nothing once the program has ended.
    void TakeRequest(RunningCopyRequest request);

    // The program list and the editor, for benchmarks that time them inside the program.
    Module1& List();
    frmEdit& Editor();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace ostrevane
