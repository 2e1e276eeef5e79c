#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/menu.h"
#include "platform/notify_icon.h"

namespace ostrevane {

// A picture box whose window owns a tray icon. The icon's callbacks arrive as mouse moves over
// it: `X` carries the mouse message number (513 left down ... 521 middle double) times
// Screen.TwipsPerPixelX.
class PictureBox {
public:
    virtual ~PictureBox() = default;
    virtual HWND hWnd() const = 0;
    // The handle of its picture: the program's own icon.
    virtual HICON PictureHandle() const = 0;
    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> MouseMove;
};

// The window of a hidden form that lives in the notification area: a picture box that receives
// the icon's callbacks and a menu bar whose menus pop up at the pointer.
class TrayFormWindow {
public:
    virtual ~TrayFormWindow() = default;
    virtual HWND hWnd() const = 0;
    virtual PictureBox& AddPictureBox(const std::string& name) = 0;
    virtual MenuBar& Menus() = 0;
    virtual void Hide() = 0;
    // Shows the menu's items as a popup at the mouse pointer and returns when it closes; the
    // chosen item's Click runs before it returns.
    virtual void PopupMenu(Menu& menu) = 0;
};

class TrayWindows {
public:
    virtual ~TrayWindows() = default;
    virtual std::unique_ptr<TrayFormWindow> CreateTrayForm(const std::string& name) = 0;
};

}  // namespace ostrevane
