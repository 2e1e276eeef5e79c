#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/menu.h"
#include "platform/notify_icon.h"
#include "platform/popup_request.h"
#include "platform/tray_form.h"

struct HWND__;

namespace ostrevane {

class Win32FormsRuntime;

// The notification area, menus and tray forms on Win32. The icon record goes to
// Shell_NotifyIconA; the icon's callbacks arrive as the record's callback message on the
// picture box's window, which raises MouseMove with X = the mouse message number times
// TwipsPerPixelX. When Explorer starts again (the TaskbarCreated message), every icon added is
// added again.
class Win32Tray : public NotifyIcons, public MenuApi, public TrayWindows, public PopupRequest {
public:
    explicit Win32Tray(Win32FormsRuntime& runtime);
    ~Win32Tray() override;

    std::int32_t Shell_NotifyIconA(std::uint32_t dwMessage, const NOTIFYICONDATA& data) override;
    HMENU GetMenu(std::uint32_t hWnd) override;
    HMENU GetSubMenu(HMENU hMenu, std::int32_t nPos) override;
    std::int32_t SetMenuDefaultItem(HMENU hMenu, std::uint32_t uItem,
                                    std::uint32_t fByPos) override;
    std::unique_ptr<TrayFormWindow> CreateTrayForm(const std::string& name) override;

    // Adds every icon again: Explorer has started again, and its new tray holds none.
    void AddIconsAgain();
    unsigned TaskbarCreatedMessage() const { return taskbarCreated_; }
    // Delivers the right button's release to each icon's callback, as the system would: a later
    // start asks for the popup so.
    void ActAsIfRightButtonReleased() override;
    // Runs when the program's own popup (for a menu too long for the screen) is on the screen.
    std::function<void(HWND__* popup)> PopupOpened;

private:
    Win32FormsRuntime& runtime_;
    unsigned taskbarCreated_;
    std::map<std::pair<HWND, std::uint32_t>, NOTIFYICONDATA> icons_;
};

// The version-1 record of the system's own width, with the fields of the 88-byte record: on a
// 64-bit system handles are 8 bytes wide, so the same fields take 104 bytes there. The tip's 64
// bytes are copied as they are. Returns the size of the record written to `native` (a buffer of
// at least that many bytes, aligned for it).
std::size_t NativeIconRecordSize();
void ToNativeIconRecord(const NOTIFYICONDATA& data, void* native);

}  // namespace ostrevane
