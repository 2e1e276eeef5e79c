#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/notify_icon.h"

namespace ostrevane {

class FormsRuntime;
class Menu;
class MenuApi;
class MenuControlArray;
class MenuItem;
class MessageBoxes;
class Module1;
class PictureBox;
class ProgramShell;
class TrayFormWindow;
class TrayWindows;

// Why a form is unloaded.
enum UnloadMode : std::int16_t {
    vbFormControlMenu = 0,
    vbFormCode = 1,
    vbAppWindows = 2,      // the desktop session is ending
    vbAppTaskManager = 3,  // the system asked the program to end
};

// The hidden tray form: the notification-area icon, the popup menu with the launch items and
// the fixed items, and the starting of programs. While it is loaded the program runs.
class frmIcon {
public:
    struct Services {
        FormsRuntime& runtime;
        TrayWindows& windows;
        NotifyIcons& notifyIcons;
        MenuApi& menus;
        ProgramShell& shell;
        MessageBoxes& boxes;
    };

    frmIcon(Services services, Module1& module1);
    ~frmIcon();
    frmIcon(const frmIcon&) = delete;
    frmIcon& operator=(const frmIcon&) = delete;

    // Creates the form hidden with its controls and runs Form_Load; a loaded form stays as is.
    void Load();
    // Raises Form_QueryUnload, then destroys the form with its controls.
    void Unload(UnloadMode mode = vbFormCode);
    bool IsLoaded() const { return form_ != nullptr; }
    // Unloads the form for that reason, which takes the icon away, and ends the program: what
    // Exit does, and what the system's request to end does.
    void EndProgram(UnloadMode mode);

    // Take the launch items away and build them again from the program list, as the list's
    // ClearLaunchMenu and BuildLaunchMenu hooks ask; they do nothing while the form is unloaded.
    void ClearLaunchItems();
    void BuildLaunchItems();

    // Set where the program is put together: what the Edit and About items open (the editor
    // modeless, the About box modal).
    std::function<void()> ShowEditor;
    std::function<void()> ShowAboutModal;

    // Event handlers.
    void Form_Load();
    void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode);
    void pichook_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void mnuLaunch_Click(std::int16_t index);
    void mnuEdit_Click();
    void mnuAbout_Click();
    void mnuExit_Click();

    // The controls, while loaded.
    MenuControlArray& mnuLaunch();
    Menu& mnuPopUp();
    PictureBox& Pichook();
    HWND hWnd() const;
    const NOTIFYICONDATA& IconRecord() const { return nid_; }

private:
    struct Controls;

    void CreateControls();

    Services services_;
    Module1& module1_;
    std::unique_ptr<TrayFormWindow> window_;
    std::unique_ptr<Controls> form_;
    NOTIFYICONDATA nid_{};
};

}  // namespace ostrevane
