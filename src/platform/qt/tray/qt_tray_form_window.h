#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/tray/qt_menu.h"
#include "platform/qt/tray/qt_tray_state.h"
#include "platform/tray_form.h"

namespace ostrevane {

class QtTrayFormWindow;
class QtTrayPopup;

// The picture box that owns a tray icon; the icon's callbacks reach its MouseMove.
class QtPictureBox : public PictureBox {
public:
    QtPictureBox(QtTrayState& state, const QtTrayFormWindow& form)
        : handle_(state.handles, *this), form_(form) {}
    HWND hWnd() const override { return handle_.Handle(); }
    HICON PictureHandle() const override { return kQtProgramIconHandle; }
    const QtTrayFormWindow& Form() const { return form_; }

private:
    QtTrayState::Handles::Entry handle_;
    const QtTrayFormWindow& form_;
};

// A tray form's menu bar, named by a handle, and the handles of its menus by position.
class QtTrayMenuBar {
public:
    explicit QtTrayMenuBar(QtTrayState& state);

    MenuBar& Bar() { return bar_; }
    HMENU Handle() const { return handle_.Handle(); }
    // The handle of the menu at that position; 0 when there is none.
    HMENU MenuHandle(std::int32_t position) const;
    QtMenu* MenuAt(std::int32_t position) const { return bar_.MenuAt(position); }

private:
    QtMenuBar bar_;
    QtTrayState::Handles::Entry handle_;
    std::deque<QtTrayState::Handles::Entry> menus_;  // in the bar's order
};

// The tray form needs no window of its own on Linux: the icon is the tray's, and the menus pop
// up by themselves.
class QtTrayFormWindow : public TrayFormWindow {
public:
    QtTrayFormWindow(QtTrayState& state, QtTrayPopup& popup);

    HWND hWnd() const override { return handle_.Handle(); }
    PictureBox& AddPictureBox(const std::string& name) override;
    MenuBar& Menus() override { return menuBar_.Bar(); }
    void Hide() override {}
    void PopupMenu(Menu& menu) override;

    // The first menu of the menu bar: what a StatusNotifierItem host shows as the icon's menu.
    QtMenu* Popup() const { return menuBar_.MenuAt(0); }
    HMENU MenuBarHandle() const { return menuBar_.Handle(); }

private:
    QtTrayState& state_;
    QtTrayPopup& popup_;
    QtTrayState::Handles::Entry handle_;
    QtTrayMenuBar menuBar_;
    std::vector<std::unique_ptr<QtPictureBox>> pictureBoxes_;
};

}  // namespace ostrevane
