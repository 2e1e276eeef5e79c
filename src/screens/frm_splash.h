#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/forms.h"
#include "runtime/app.h"

namespace ostrevane {

// The start-up form: shows the program's name, platform line, version and credits, plays a short
// text animation inside its load, and then hands over to the tray form, on the first of its
// timer, a click on its surface or a character key.
class frmSplash {
public:
    // `loadTrayForm` loads frmIcon; it is called once, by the hand-over.
    frmSplash(FormsRuntime& runtime, AppInfo app, std::function<void()> loadTrayForm);
    ~frmSplash();

    // Creates the window and its controls and runs Form_Load, which shows the splash and
    // animates before it returns.
    void Load();
    // Destroys the window with its controls and timer; no event of it follows.
    void Unload();
    bool IsLoaded() const { return form_ != nullptr; }

private:
    void CreateControls();
    void Form_Load();
    void tmrloadcontrol_Timer();
    void form_Click();
    void Form_KeyPress(std::int16_t KeyAscii);
    void HandOver();

    FormsRuntime& runtime_;
    AppInfo app_;
    std::function<void()> loadTrayForm_;

    std::unique_ptr<Form> form_;
    Label* lblProductName_ = nullptr;
    Label* lblPlatform_ = nullptr;
    Label* lblVersion_ = nullptr;
    Label* lblCopyright_ = nullptr;
    Label* lblAuthor_ = nullptr;
    Timer* tmrLoadControl_ = nullptr;
    std::int16_t k_ = 0;  // the one counter of both animation loops
    bool handingOver_ = false;
};

}  // namespace ostrevane
