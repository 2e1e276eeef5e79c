// The tray contracts over the in-memory stand-in and the Win32 layer on real windows and menus.
// The contract is included before the Win32 headers, whose macros rename some of its names.
#include "platform/contracts/tray_contract.h"
#include "platform/win32/win32_forms_runtime.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_window_handles.h"

#include <windows.h>

#include <shellapi.h>

#include <stdexcept>

namespace ostrevane::tray_contract {
namespace {

// The Win32 layer: what the user sees is read back from the system's own menus and tray.
class Win32TrayLayer {
public:
    static constexpr const char* kName = "Win32";
    // The system clears the mark before it looks for the item a call names.
    static constexpr bool kAFailedDefaultItemCallClearsTheMark = true;
    Win32TrayLayer() {
        if (runtime_.HiddenOwner() == nullptr) {
            throw std::runtime_error("no window can be made: the tray needs a display (Xvfb)");
        }
    }
    // Destroys the windows of the forms unloaded in the test.
    ~Win32TrayLayer() { runtime_.ProcessPendingMessages(); }

    TrayWindows& Windows() { return tray_; }
    MenuApi& Menus() { return tray_; }
    NotifyIcons& Icons() { return tray_; }
    // The items of the system's menu behind the handle, as TrackPopupMenu would show them.
    Shown ShownItems(const Menu&, ostrevane::HMENU handle) const {
        const auto menu = FromHandle32<::HMENU>(handle);
        Shown shown;
        for (int position = 0; position < GetMenuItemCount(menu); ++position) {
            char text[256] = {};
            MENUITEMINFOA info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = sizeof text;
            if (!GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info)) {
                throw std::runtime_error("a menu item that cannot be read");
            }
            const std::string caption = (info.fType & MFT_SEPARATOR) ? "-" : text;
            shown.push_back(((info.fState & MFS_DEFAULT) ? "*" : "") + caption);
        }
        return shown;
    }
    // Whether the system's tray holds the icon: only an icon it holds can be modified.
    bool IconShown(ostrevane::HWND hWnd, std::uint32_t uID) const {
        NOTIFYICONDATAA record{};
        record.cbSize = static_cast<DWORD>(NativeIconRecordSize());
        record.hWnd = FromHandle32<::HWND>(hWnd);
        record.uID = uID;
        return ::Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
    }
    // The tray sends the record's callback message (the tray form's is WM_MOUSEMOVE) with the
    // icon's identifier and the mouse message.
    void ReleaseRightButtonOver(ostrevane::HWND hWnd, std::uint32_t uID) {
        SendMessageA(FromHandle32<::HWND>(hWnd), WM_MOUSEMOVE, uID, kRightButtonUp);
    }
    float TwipsPerPixelX() const { return runtime_.TwipsPerPixelX(); }

private:
    Win32FormsRuntime runtime_;
    Win32Tray tray_{runtime_};
};

using Layers = testing::Types<MemoryTrayLayer, Win32TrayLayer>;
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, TrayContract, Layers, ImplementationName);

}  // namespace
}  // namespace ostrevane::tray_contract
