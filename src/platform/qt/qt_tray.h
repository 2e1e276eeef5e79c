#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/menu.h"
#include "platform/notify_icon.h"
#include "platform/tray_form.h"

class QMenu;
class QSystemTrayIcon;

namespace ostrevane {

class QtFormsRuntime;
class QtMenu;
class QtMenuBar;
class QtPictureBox;
class QtTrayFormWindow;
class PopupChooser;

// The notification area, menus and tray forms on Qt: each icon is a QSystemTrayIcon, which
// speaks to StatusNotifierItem hosts and to XEmbed trays.
//
// Qt decides once, when the first tray icon is created, whether it speaks StatusNotifierItem,
// so a first icon is held back until a tray is there (a host on the session bus, or an X11
// tray), however late it comes: the layer is told when one may have come (WatchForTrays) and
// never polls. Once the icon is made, Qt itself follows the same kind of tray when it restarts:
// a new XEmbed tray docks it again, a StatusNotifierItem watcher that comes back is told of it
// again. What Qt cannot do is change kind: an icon made for an XEmbed tray does not move to a
// StatusNotifierItem host that starts after that tray has gone.
//
// Mouse callbacks reach the picture box of the icon's window as mouse moves whose X is the
// mouse message number times TwipsPerPixelX. On an XEmbed tray each press, release and double
// click is seen on the icon's own window as it happens (Qt itself would report a right press as
// a context request), so the popup opens on the right button's release. On StatusNotifierItem
// hosts the host draws the menu: the first menu of the form's menu bar is exported as the
// icon's menu, and a context request from the host is a right-button release.
class QtTray : public QObject, public NotifyIcons, public MenuApi, public TrayWindows {
public:
    struct Options {
        // False: icons are made at once, tray or not (offscreen tests and benchmarks).
        bool waitForTray = true;
        // How to tell whether a tray is there, and when one may have come; by default the
        // session bus and the X screen.
        std::function<bool()> statusNotifierHostPresent;
        std::function<bool()> xembedTrayPresent;
        std::function<void(QObject& owner, std::function<void()> mayHaveAppeared)> watchForTrays;
        // True: the popup is shown as a window of its own, chosen with the keyboard, instead of
        // at the pointer. By default so on Wayland, where a client opens no popup that no click
        // on one of its windows asked for.
        std::optional<bool> popupAsWindow;
    };

    QtTray(QtFormsRuntime& runtime, QIcon programIcon, Options options);
    ~QtTray() override;

    std::int32_t Shell_NotifyIconA(std::uint32_t dwMessage, const NOTIFYICONDATA& data) override;
    HMENU GetMenu(std::uint32_t hWnd) override;
    HMENU GetSubMenu(HMENU hMenu, std::int32_t nPos) override;
    std::int32_t SetMenuDefaultItem(HMENU hMenu, std::uint32_t uItem,
                                    std::uint32_t fByPos) override;
    std::unique_ptr<TrayFormWindow> CreateTrayForm(const std::string& name) override;

    // The icon Qt shows for that window and identifier; nullptr while it waits for a tray or
    // when there is none.
    QSystemTrayIcon* TrayIcon(HWND hWnd, std::uint32_t uID) const;
    // The QMenu behind a menu handle, holding every item: what a StatusNotifierItem host shows.
    QMenu* MenuWidget(HMENU hMenu) const;
    // Sends every icon's window the right button's release over the icon, which opens the
    // popup (a keyboard shortcut asking for it); nothing while no form owns an icon. Also while
    // the icon waits for a tray: the popup is there even on a desktop with none.
    void ActAsIfRightButtonReleased();
    // The popup's window while it is shown as one (popupAsWindow), else nullptr.
    PopupChooser* OpenChooser() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class QtTrayFormWindow;
    friend class QtPictureBox;

    struct Icon {
        std::string tip;
        HICON hIcon = 0;
        std::uint32_t callbackMessage = 0;
        QPointer<QSystemTrayIcon> shown;
    };

    HWND NewHandle() { return nextHandle_++; }
    void LookForTray();
    void ShowIcon(const std::pair<HWND, std::uint32_t>& key, Icon& icon);
    void Deliver(HWND hWnd, int mouseMessage);
    void DeliverLater(HWND hWnd, int mouseMessage);
    QtMenu* PopupOf(HWND pictureBox) const;
    void ChooseInWindow(QMenu& popup);

    QtFormsRuntime& runtime_;
    QIcon programIcon_;
    Options options_;
    bool trayLooked_ = false;  // the wait is over: icons are created at once from now on
    bool statusNotifier_ = false;
    // Owns the watch for a tray while icons wait for one; deleted once one is there.
    std::unique_ptr<QObject> trayWatch_;
    std::uint32_t nextHandle_ = 0x100;
    std::map<std::pair<HWND, std::uint32_t>, Icon> icons_;
    std::map<HWND, QtTrayFormWindow*> forms_;
    std::map<HWND, QtPictureBox*> pictureBoxes_;
    std::map<HMENU, QtMenuBar*> menuBars_;
    std::map<HMENU, QtMenu*> menus_;
    QPointer<PopupChooser> chooser_;
};

}  // namespace ostrevane
