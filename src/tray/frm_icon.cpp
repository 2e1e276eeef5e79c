#include "tray/frm_icon.h"

#include <cmath>
#include <limits>

#include "list/module1.h"
#include "platform/forms.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/tray_form.h"
#include "runtime/int16.h"
#include "runtime/menu_control_array.h"
#include "runtime/runtime_error.h"
#include "tray/icon_record.h"
#include "tray/launch_menu.h"

namespace ostrevane {
namespace {

constexpr int WM_RBUTTONUP = 517;

// The message the callback carries: X over TwipsPerPixelX, rounded to the nearest integer with
// halves going to the even neighbour.
std::int32_t MouseMessage(float x, float twipsPerPixelX) {
    const float quotient = x / twipsPerPixelX;
    const float rounded = std::nearbyint(quotient);  // the default rounding: halves to even
    if (!(rounded >= static_cast<float>(std::numeric_limits<std::int32_t>::min()) &&
          rounded < static_cast<float>(std::numeric_limits<std::int32_t>::max()))) {
        Raise(kOverflow);
    }
    return static_cast<std::int32_t>(rounded);
}

std::string CannotFindFilePrompt(const std::string& path) {
    return "Cannot find the file '" + path + "'.\r\n" +
           "Make sure that the file exists on your system and that the path and \r\n" +
           "filename are correct.";
}

}  // namespace

// The form's controls; they exist only while the form is loaded.
struct frmIcon::Controls {
    PictureBox* Pichook = nullptr;
    Menu* mnuPopUp = nullptr;
    MenuItem* mnudash = nullptr;
    MenuItem* mnuEdit = nullptr;
    MenuItem* mnuAbout = nullptr;
    MenuItem* mnuExit = nullptr;
    std::unique_ptr<MenuControlArray> mnuLaunch;
};

frmIcon::frmIcon(Services services, Module1& module1) : services_(services), module1_(module1) {}

frmIcon::~frmIcon() = default;

void frmIcon::ClearLaunchItems() {
    if (IsLoaded()) ClearLaunchMenu(*form_->mnuLaunch);
}

void frmIcon::BuildLaunchItems() {
    if (IsLoaded()) BuildLaunchMenu(module1_, *form_->mnuLaunch);
}

void frmIcon::CreateControls() {
    window_ = services_.windows.CreateTrayForm("frmIcon");
    form_ = std::make_unique<Controls>();
    Controls& c = *form_;
    c.Pichook = &window_->AddPictureBox("Pichook");
    c.Pichook->MouseMove = [this](std::int16_t button, std::int16_t shift, float x, float y) {
        pichook_MouseMove(button, shift, x, y);
    };
    c.mnuPopUp = &window_->Menus().AddMenu("mnuPopUp", "PopUp");
    MenuItem& template0 = c.mnuPopUp->AddItem({"mnuLaunch", "LaunchProgram", false});
    c.mnudash = &c.mnuPopUp->AddItem({"mnudash", "-", true});
    c.mnuEdit = &c.mnuPopUp->AddItem({"mnuEdit", "Edit Program List", true});
    c.mnuAbout = &c.mnuPopUp->AddItem({"mnuAbout", "About Ostrel", true});
    c.mnuExit = &c.mnuPopUp->AddItem({"mnuExit", "Exit Ostrel", true});
    c.mnuEdit->Click = [this] { mnuEdit_Click(); };
    c.mnuAbout->Click = [this] { mnuAbout_Click(); };
    c.mnuExit->Click = [this] { mnuExit_Click(); };
    c.mnuLaunch = std::make_unique<MenuControlArray>(*c.mnuPopUp, template0, *c.mnudash);
    c.mnuLaunch->Click = [this](std::int16_t index) { mnuLaunch_Click(index); };
}

void frmIcon::Load() {
    if (IsLoaded()) return;
    CreateControls();
    Form_Load();
}

void frmIcon::Unload(UnloadMode mode) {
    if (!IsLoaded()) return;
    std::int16_t cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel != 0) return;
    form_.reset();
    window_.reset();
}

void frmIcon::Form_Load() {
    nid_ = MakeIconRecord(form_->Pichook->hWnd(), form_->Pichook->PictureHandle());
    services_.notifyIcons.Shell_NotifyIconA(NIM_ADD, nid_);
    window_->Hide();
    services_.runtime.SetTaskVisible(false);
    const HMENU menuBar = services_.menus.GetMenu(window_->hWnd());
    const HMENU popup = services_.menus.GetSubMenu(menuBar, 0);
    // Before the launch items exist the bound is 0, so position 3 counts the separator, Edit
    // and About and lands on Exit; later rebuilds insert above the separator and the mark stays.
    const std::int16_t item = AddInt16(form_->mnuLaunch->UBound(), 3);
    services_.menus.SetMenuDefaultItem(popup, static_cast<std::uint32_t>(item),
                                       static_cast<std::uint32_t>(-1));
    module1_.LoadList();
    // LoadList may have shown a warning box, and the program may have been ended while it was
    // open: the form is unloaded then, and there is nothing left to build.
    if (!IsLoaded() || services_.runtime.HasEnded()) return;
    BuildLaunchMenu(module1_, *form_->mnuLaunch);
}

void frmIcon::Form_QueryUnload(std::int16_t& /*Cancel*/, std::int16_t /*UnloadMode*/) {
    // The unload always goes on, whatever asked for it.
    PrepareIconDelete(nid_, form_->Pichook->hWnd());
    services_.notifyIcons.Shell_NotifyIconA(NIM_DELETE, nid_);
}

void frmIcon::pichook_MouseMove(std::int16_t, std::int16_t, float X, float) {
    if (MouseMessage(X, services_.runtime.TwipsPerPixelX()) == WM_RBUTTONUP) {
        // The last thing this handler does: a command chosen in the popup may end the program.
        window_->PopupMenu(*form_->mnuPopUp);
    }
}

void frmIcon::mnuLaunch_Click(std::int16_t index) {
    WithErrorTrap(
        [&] {
            const std::int16_t style = module1_.ProgStyle(index);
            const std::string& path = module1_.ProgPath(index);
            const std::int16_t windowStyle = AddInt16(style, 1);
            services_.shell.Shell(path, windowStyle);
        },
        [&](int) {
            const std::string path = module1_.ProgPath(index);
            services_.boxes.MsgBox(CannotFindFilePrompt(path), vbExclamation, path);
        });
}

void frmIcon::mnuEdit_Click() {
    if (ShowEditor) ShowEditor();
}

void frmIcon::mnuAbout_Click() {
    if (ShowAboutModal) ShowAboutModal();
}

void frmIcon::mnuExit_Click() { EndProgram(vbFormCode); }

void frmIcon::EndProgram(UnloadMode mode) {
    Unload(mode);
    services_.runtime.End();
}

MenuControlArray& frmIcon::mnuLaunch() { return *form_->mnuLaunch; }
Menu& frmIcon::mnuPopUp() { return *form_->mnuPopUp; }
PictureBox& frmIcon::Pichook() { return *form_->Pichook; }
HWND frmIcon::hWnd() const { return window_->hWnd(); }

}  // namespace ostrevane
