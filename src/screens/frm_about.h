#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_lookup.h"
#include "platform/forms.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "runtime/app.h"

namespace ostrevane {

// The services the About box reaches outside its own window.
struct AboutServices {
    FormsRuntime& runtime;
    MessageBoxes& messageBoxes;
    Registry& registry;
    FileLookup& files;
    ProgramShell& shell;
};

// The About box: names the program, shows its version and a description, and starts the
// system's information tool on request. Every opening loads the window anew.
class frmAbout {
public:
    frmAbout(AboutServices services, AppInfo app);
    ~frmAbout();

    // Show with 1: loads the box when it is not loaded and shows it modally; returns once it
    // has been unloaded (OK, Enter, Esc or the close box).
    void ShowModal();
    void Load();
    void Unload();
    bool IsLoaded() const { return form_ != nullptr; }

    // Starts the system's information tool, or says that it cannot; the box stays open.
    void StartSysInfo();
    // Reads one registry value as text into KeyVal; True (-1) when it was read, else False (0)
    // with KeyVal empty.
    std::int16_t GetKeyValue(HKEY& KeyRoot, std::string& KeyName, std::string& SubKeyRef,
                             std::string& KeyVal);

private:
    void CreateControls();
    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();

    AboutServices services_;
    AppInfo app_;
    std::unique_ptr<Form> form_;
    Label* lblTitle_ = nullptr;
    Label* lblVersion_ = nullptr;
    Label* lblDescription_ = nullptr;
};

// The text of the About box's description label.
std::string AboutDescription();

}  // namespace ostrevane
