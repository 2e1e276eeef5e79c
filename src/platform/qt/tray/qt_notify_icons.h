#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/notify_icon.h"
#include "platform/popup_request.h"
#include "platform/qt/tray/qt_tray_options.h"
#include "platform/qt/tray/qt_tray_state.h"

class QSystemTrayIcon;
class QTimer;

namespace ostrevane {

// The notification area on Qt: each icon is a QSystemTrayIcon, which speaks to
// StatusNotifierItem hosts and to XEmbed trays.
//
// Qt decides once, when the first tray icon is created, whether it speaks StatusNotifierItem,
// so a first icon is held back until a tray is there (a host on the session bus, or an X11
// tray), however late it comes: the layer is told when one may have come (watchForTrays) and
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
class QtNotifyIcons : public QObject, public NotifyIcons, public PopupRequest {
public:
    QtNotifyIcons(const QtTrayState& state, QIcon programIcon, QtTrayOptions options);
    ~QtNotifyIcons() override;

    std::int32_t Shell_NotifyIconA(std::uint32_t dwMessage, const NOTIFYICONDATA& data) override;

    // The icon Qt shows for that window and identifier; nullptr while it waits for a tray or
    // when there is none.
    QSystemTrayIcon* TrayIcon(HWND hWnd, std::uint32_t uID) const;
    // Sends every icon's window the right button's release over the icon, which opens the
    // popup (a keyboard shortcut asking for it); nothing while no form owns an icon. Also while
    // the icon waits for a tray: the popup is there even on a desktop with none.
    void ActAsIfRightButtonReleased() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Icon {
        std::string tip;
        HICON hIcon = 0;
        std::uint32_t callbackMessage = 0;
        QPointer<QSystemTrayIcon> shown;
    };

    void LookForTray();
    void NoTrayCame();
    void ShowIcon(HWND target, Icon& icon);
    void Deliver(HWND hWnd, int mouseMessage);
    void PreparePopup(HWND hWnd, const QEvent& press);
    void DeliverLater(HWND hWnd, int mouseMessage);

    const QtTrayState& state_;
    QIcon programIcon_;
    QtTrayOptions options_;
    bool trayLooked_ = false;  // the wait is over: icons are created at once from now on
    bool statusNotifier_ = false;
    // Owns the watch for a tray while icons wait for one; deleted once one is there.
    std::unique_ptr<QObject> trayWatch_;
    // Runs while the first icon waits for a tray; the user is told at most once.
    QTimer* noTrayTimer_ = nullptr;
    bool noTrayTold_ = false;
    std::map<std::pair<HWND, std::uint32_t>, Icon> icons_;
};

}  // namespace ostrevane
