#include "platform/win32/win32_tray.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <vector>

#include "platform/win32/win32_forms_runtime.h"
#include "platform/win32/win32_menu.h"
#include "platform/win32/win32_scrolling_popup.h"
#include "platform/win32/win32_window_classes.h"
#include "platform/win32/win32_window_handles.h"

// The Win32 headers name the record of their own width so; here the name is the program's.
#undef NOTIFYICONDATA

namespace ostrevane {

namespace {

// Posted to the tray form's window after its menus change: their popup rows are made then.
constexpr UINT kPrepareRows = WM_APP + 0x101;

class Win32PictureBox : public PictureBox, public WindowMessageHandler {
public:
    Win32PictureBox(Win32FormsRuntime& runtime, ::HWND parent)
        : runtime_(runtime),
          window_(CreateWindowExA(0, kPictureBoxClass, "", WS_CHILD, 0, 0, 32, 32, parent, nullptr,
                                  GetModuleHandleA(nullptr), nullptr)),
          icon_(runtime.LoadProgramIcon(GetSystemMetrics(SM_CXSMICON))) {
        SetWindowHandler(window_, this);
    }
    ~Win32PictureBox() override {
        SetWindowHandler(window_, nullptr);  // destroyed with the form's window
        DestroyIcon(icon_);
    }
    ostrevane::HWND hWnd() const override { return Handle32(window_); }
    ostrevane::HICON PictureHandle() const override { return Handle32(icon_); }

    // A mouse message over the picture box, or the tray icon's callback: X carries the mouse
    // message number then. The buttons and keys held come in wParam.
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam) override {
        if (message != WM_MOUSEMOVE) return DefWindowProcA(window_, message, wParam, lParam);
        if (runtime_.HasEnded() || !MouseMove) return 0;
        const auto button = static_cast<std::int16_t>(((wParam & MK_LBUTTON) ? 1 : 0) |
                                                      ((wParam & MK_RBUTTON) ? 2 : 0) |
                                                      ((wParam & MK_MBUTTON) ? 4 : 0));
        const auto shift = static_cast<std::int16_t>(((wParam & MK_SHIFT) ? 1 : 0) |
                                                     ((wParam & MK_CONTROL) ? 2 : 0));
        const float twips = runtime_.TwipsPerPixelX();
        const auto x = static_cast<short>(LOWORD(lParam));
        const auto y = static_cast<short>(HIWORD(lParam));
        // A copy: the handler may unload the form and this picture box with it.
        auto handler = MouseMove;
        handler(button, shift, static_cast<float>(x) * twips, static_cast<float>(y) * twips);
        return 0;
    }

private:
    Win32FormsRuntime& runtime_;
    ::HWND window_;
    ::HICON icon_;
};

// The tray form's hidden window, with a real menu bar whose menus pop up at the pointer.
class Win32TrayFormWindow : public TrayFormWindow, public WindowMessageHandler {
public:
    Win32TrayFormWindow(Win32Tray& tray, Win32FormsRuntime& runtime, const std::string& name)
        : tray_(tray),
          runtime_(runtime),
          window_(CreateWindowExA(0, kTrayFormClass, name.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr)),
          menuBar_(runtime) {
        ::SetMenu(window_, menuBar_.Handle());
        SetWindowHandler(window_, this);
        // The popup's fonts are made with the tray form, and its rows once the event loop is
        // back after a change of the menu: not when the user waits for the popup.
        Win32ScrollingPopup::PrepareLook();
        menuBar_.MenuChanged = [this] {
            if (!rowsPending_) rowsPending_ = PostMessageA(window_, kPrepareRows, 0, 0) != 0;
        };
    }
    ~Win32TrayFormWindow() override {
        pictureBoxes_.clear();
        ::SetMenu(window_, nullptr);  // the menu bar is the object's, not the window's
        // The form may be unloaded by a command chosen from its own popup.
        DestroyWindowLater(window_);
    }

    ostrevane::HWND hWnd() const override { return Handle32(window_); }
    PictureBox& AddPictureBox(const std::string&) override {
        pictureBoxes_.push_back(std::make_unique<Win32PictureBox>(runtime_, window_));
        return *pictureBoxes_.back();
    }
    MenuBar& Menus() override { return menuBar_; }
    void Hide() override { ShowWindow(window_, SW_HIDE); }

    // A menu that fits on the screen is the system's; a longer one is the program's own
    // popup, which holds only the rows in view. A tray menu closes when the user clicks
    // elsewhere only if its window is in the foreground when it opens, and a message is posted
    // to it after it closes. A popup asked for while one is open (a later start's request) is
    // not opened a second time.
    void PopupMenu(Menu& menu) override {
        if (runtime_.HasEnded() || popupOpen_) return;
        auto& popup = static_cast<Win32Menu&>(menu);
        ::HWND window = window_;
        POINT at{};
        GetCursorPos(&at);
        unsigned chosen = 0;
        {
            Win32ScrollingPopup own(popup.Entries(), popup.DefaultPosition(), at.x, at.y);
            popupOpen_ = true;
            if (popup.Mirrored() && own.AllFit()) {
                SetForegroundWindow(window);
                UINT flags = TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY;
                flags |= GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
                chosen = static_cast<unsigned>(
                    TrackPopupMenu(popup.Handle(), flags, at.x, at.y, 0, window, nullptr));
            } else {
                own.Opened = tray_.PopupOpened;
                chosen = own.Run(window);
            }
            popupOpen_ = false;
        }
        PostMessageA(window, WM_NULL, 0, 0);
        // The last thing done here: the command may unload the form, this window with it.
        if (chosen != 0) popup.Choose(chosen);
    }

    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam) override {
        if (message == tray_.TaskbarCreatedMessage()) {
            tray_.AddIconsAgain();
            return 0;
        }
        if (message == kPrepareRows) {
            rowsPending_ = false;
            menuBar_.PrepareRows();
            return 0;
        }
        if (message == WM_CLOSE) return 0;
        return DefWindowProcA(window_, message, wParam, lParam);
    }

private:
    Win32Tray& tray_;
    Win32FormsRuntime& runtime_;
    ::HWND window_;
    Win32MenuBar menuBar_;
    std::vector<std::unique_ptr<Win32PictureBox>> pictureBoxes_;
    bool popupOpen_ = false;
    bool rowsPending_ = false;
};

}  // namespace

std::size_t NativeIconRecordSize() { return NOTIFYICONDATAA_V1_SIZE; }

void ToNativeIconRecord(const NOTIFYICONDATA& data, void* native) {
    NOTIFYICONDATAA record{};
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = FromHandle32<::HWND>(data.hWnd);
    record.uID = data.uID;
    record.uFlags = data.uFlags;
    record.uCallbackMessage = data.uCallbackMessage;
    record.hIcon = FromHandle32<::HICON>(data.hIcon);
    // The version-1 record ends after the tip's first 64 bytes.
    static_assert(sizeof record.szTip >= std::tuple_size_v<decltype(data.szTip)>);
    std::memcpy(record.szTip, data.szTip.data(), data.szTip.size());
    std::memcpy(native, &record, NOTIFYICONDATAA_V1_SIZE);
}

Win32Tray::Win32Tray(Win32FormsRuntime& runtime)
    : runtime_(runtime), taskbarCreated_(RegisterWindowMessageA("TaskbarCreated")) {}

Win32Tray::~Win32Tray() = default;

std::int32_t Win32Tray::Shell_NotifyIconA(std::uint32_t dwMessage, const NOTIFYICONDATA& data) {
    NOTIFYICONDATAA native{};
    ToNativeIconRecord(data, &native);
    const BOOL done = ::Shell_NotifyIconA(dwMessage, &native);
    const auto key = std::make_pair(data.hWnd, data.uID);
    // An icon the tray did not take (no tray yet) is added when Explorer announces its tray.
    if (dwMessage == NIM_ADD) icons_[key] = data;
    if (dwMessage == NIM_DELETE) icons_.erase(key);
    return done ? 1 : 0;
}

void Win32Tray::AddIconsAgain() {
    for (const auto& [key, data] : icons_) {
        NOTIFYICONDATAA native{};
        ToNativeIconRecord(data, &native);
        ::Shell_NotifyIconA(NIM_ADD, &native);
    }
}

void Win32Tray::ActAsIfRightButtonReleased() {
    for (const auto& [key, data] : icons_) {
        PostMessageA(FromHandle32<::HWND>(key.first), data.uCallbackMessage, key.second,
                     WM_RBUTTONUP);
    }
}

HMENU Win32Tray::GetMenu(std::uint32_t hWnd) {
    return Handle32(::GetMenu(FromHandle32<::HWND>(hWnd)));
}

HMENU Win32Tray::GetSubMenu(HMENU hMenu, std::int32_t nPos) {
    return Handle32(::GetSubMenu(FromHandle32<::HMENU>(hMenu), nPos));
}

std::int32_t Win32Tray::SetMenuDefaultItem(HMENU hMenu, std::uint32_t uItem, std::uint32_t fByPos) {
    // A popup's own menu keeps the mark itself: its system menu may not hold the items.
    if (Win32Menu* menu = Win32Menu::FromHandle(FromHandle32<::HMENU>(hMenu))) {
        return menu->SetDefault(uItem, fByPos != 0);
    }
    return ::SetMenuDefaultItem(FromHandle32<::HMENU>(hMenu), uItem, fByPos);
}

std::unique_ptr<TrayFormWindow> Win32Tray::CreateTrayForm(const std::string& name) {
    return std::make_unique<Win32TrayFormWindow>(*this, runtime_, name);
}

}  // namespace ostrevane
