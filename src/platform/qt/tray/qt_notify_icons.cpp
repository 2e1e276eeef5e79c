#include "platform/qt/tray/qt_notify_icons.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/tray/qt_menu.h"
#include "platform/qt/tray/qt_tray_availability.h"
#include "platform/qt/tray/qt_tray_form_window.h"

namespace ostrevane {
namespace {

// Windows mouse-message numbers of the three buttons; each button's up and double click follow
// its down.
constexpr int WM_LBUTTONDOWN = 513;
constexpr int WM_LBUTTONUP = 514;
constexpr int WM_LBUTTONDBLCLK = 515;
constexpr int WM_RBUTTONDOWN = 516;
constexpr int WM_RBUTTONUP = 517;
constexpr int WM_MBUTTONDOWN = 519;
constexpr int WM_MBUTTONUP = 520;

// The message a mouse event on an XEmbed tray icon stands for; 0 for none.
int MouseMessage(const QEvent& event) {
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    int base = 0;
    switch (mouse.button()) {
        case Qt::LeftButton:
            base = WM_LBUTTONDOWN;
            break;
        case Qt::RightButton:
            base = WM_RBUTTONDOWN;
            break;
        case Qt::MiddleButton:
            base = WM_MBUTTONDOWN;
            break;
        default:
            return 0;
    }
    switch (event.type()) {
        case QEvent::MouseButtonPress:
            return base;
        case QEvent::MouseButtonRelease:
            return base + 1;
        case QEvent::MouseButtonDblClick:
            return base + 2;
        default:
            return 0;
    }
}

bool IsMouseButtonEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}

}  // namespace

QtNotifyIcons::QtNotifyIcons(const QtTrayState& state, QIcon programIcon, QtTrayOptions options)
    : state_(state), programIcon_(std::move(programIcon)), options_(std::move(options)) {
    if (!options_.statusNotifierHostPresent)
        options_.statusNotifierHostPresent = StatusNotifierHostPresent;
    if (!options_.xembedTrayPresent) options_.xembedTrayPresent = XEmbedTrayPresent;
    if (!options_.watchForTrays) options_.watchForTrays = WatchForTrays;
    trayLooked_ = !options_.waitForTray;
    noTrayTimer_ = new QTimer(this);
    noTrayTimer_->setSingleShot(true);
    noTrayTimer_->setTimerType(Qt::CoarseTimer);
    connect(noTrayTimer_, &QTimer::timeout, this, [this] { NoTrayCame(); });
    // Icons on XEmbed trays are windows Qt creates again whenever a tray starts, so their mouse
    // events are picked up for the whole application.
    QCoreApplication::instance()->installEventFilter(this);
}

QtNotifyIcons::~QtNotifyIcons() {
    QCoreApplication::instance()->removeEventFilter(this);
    for (auto& [key, icon] : icons_) {
        if (icon.shown) {
            icon.shown->hide();
            delete icon.shown;
        }
    }
}

std::int32_t QtNotifyIcons::Shell_NotifyIconA(std::uint32_t dwMessage, const NOTIFYICONDATA& data) {
    const auto key = std::make_pair(data.hWnd, data.uID);
    if (dwMessage == NIM_ADD) {
        if (icons_.count(key) != 0) return 0;
        Icon icon;
        const auto nul = std::find(data.szTip.begin(), data.szTip.end(), '\0');
        icon.tip.assign(data.szTip.begin(), nul);
        icon.hIcon = data.hIcon;
        icon.callbackMessage = data.uCallbackMessage;
        Icon& added = icons_[key] = icon;
        if (trayLooked_) {
            ShowIcon(data.hWnd, added);
        } else if (!trayWatch_) {
            trayWatch_ = std::make_unique<QObject>();
            options_.watchForTrays(*trayWatch_, [this] { LookForTray(); });
            if (!noTrayTold_ && options_.noTrayCame) {
                noTrayTimer_->start(options_.noTrayFor);
            }
            LookForTray();
        }
        return 1;
    }
    if (dwMessage == NIM_DELETE) {
        const auto found = icons_.find(key);
        if (found == icons_.end()) return 0;
        if (QSystemTrayIcon* shown = found->second.shown) {
            shown->hide();  // leaves the tray now, even when no event loop runs any more
            shown->deleteLater();
        }
        icons_.erase(found);
        if (icons_.empty()) {
            trayWatch_.reset();
            noTrayTimer_->stop();
        }
        return 1;
    }
    return 0;
}

void QtNotifyIcons::LookForTray() {
    if (trayLooked_ || !trayWatch_) return;
    const bool statusNotifier = options_.statusNotifierHostPresent();
    if (!statusNotifier && !options_.xembedTrayPresent()) return;
    // Deleted from the event loop: this may run inside one of the watch's own signals.
    trayWatch_.release()->deleteLater();
    trayLooked_ = true;
    noTrayTimer_->stop();
    statusNotifier_ = statusNotifier;
    for (auto& [key, icon] : icons_) ShowIcon(key.first, icon);
}

void QtNotifyIcons::NoTrayCame() {
    if (trayLooked_ || icons_.empty() || noTrayTold_ || state_.runtime.HasEnded()) return;
    noTrayTold_ = true;
    options_.noTrayCame();
}

void QtNotifyIcons::ShowIcon(HWND target, Icon& icon) {
    if (icon.shown) return;
    auto* shown = new QSystemTrayIcon(this);
    icon.shown = shown;
    if (icon.hIcon == kQtProgramIconHandle) shown->setIcon(programIcon_);
    shown->setToolTip(QString::fromStdString(icon.tip));
    if (icon.callbackMessage == WM_MOUSEMOVE) {
        // Where the host reports clicks instead of presses and releases (StatusNotifierItem).
        connect(shown, &QSystemTrayIcon::activated, this,
                [this, target](QSystemTrayIcon::ActivationReason reason) {
                    switch (reason) {
                        case QSystemTrayIcon::Trigger:
                            DeliverLater(target, WM_LBUTTONDOWN);
                            DeliverLater(target, WM_LBUTTONUP);
                            break;
                        case QSystemTrayIcon::DoubleClick:
                            DeliverLater(target, WM_LBUTTONDBLCLK);
                            break;
                        case QSystemTrayIcon::MiddleClick:
                            DeliverLater(target, WM_MBUTTONDOWN);
                            DeliverLater(target, WM_MBUTTONUP);
                            break;
                        case QSystemTrayIcon::Context:
                            DeliverLater(target, WM_RBUTTONUP);
                            break;
                        default:
                            break;
                    }
                });
    }
    if (statusNotifier_) {
        // The host shows the first menu of the form that owns the icon's picture box.
        const QtPictureBox* box = state_.handles.Find<QtPictureBox>(target);
        if (QtMenu* popup = box == nullptr ? nullptr : box->Form().Popup()) {
            popup->SyncSoon(true);
            shown->setContextMenu(popup->Widget());
        }
    }
    shown->show();
}

bool QtNotifyIcons::eventFilter(QObject* watched, QEvent* event) {
    if (!IsMouseButtonEvent(event->type()) || !watched->inherits("QSystemTrayIconSys")) {
        return false;
    }
    // The XEmbed icon's window: find which of our icons it shows by its tool tip.
    const auto* widget = static_cast<const QWidget*>(watched);
    for (const auto& [key, icon] : icons_) {
        if (!icon.shown || icon.callbackMessage != WM_MOUSEMOVE) continue;
        if (icons_.size() > 1 && widget->toolTip() != icon.shown->toolTip()) continue;
        const int message = MouseMessage(*event);
        if (message == WM_RBUTTONDOWN) PreparePopup(key.first, *event);
        if (message != 0) DeliverLater(key.first, message);
        return true;
    }
    return false;
}

// The popup opens when the right button is released over the icon. What it would make only
// then, its fonts above all (after a form has gone they are made anew, with the font
// configuration, which takes several milliseconds), its rows' layout and its window, is made
// while the button is down.
void QtNotifyIcons::PreparePopup(HWND hWnd, const QEvent& press) {
    const QtPictureBox* box = state_.handles.Find<QtPictureBox>(hWnd);
    QtMenu* popup = box == nullptr ? nullptr : box->Form().Popup();
    if (popup == nullptr) return;
    popup->PrepareToPopUp(static_cast<const QMouseEvent&>(press).globalPosition().toPoint());
}

void QtNotifyIcons::DeliverLater(HWND hWnd, int mouseMessage) {
    // Queued: the handler may open a popup or delete the icon whose event is being handled.
    QMetaObject::invokeMethod(
        this, [this, hWnd, mouseMessage] { Deliver(hWnd, mouseMessage); }, Qt::QueuedConnection);
}

void QtNotifyIcons::Deliver(HWND hWnd, int mouseMessage) {
    if (state_.runtime.HasEnded()) return;
    const QtPictureBox* box = state_.handles.Find<QtPictureBox>(hWnd);
    if (box == nullptr) return;
    if (auto handler = box->MouseMove) {
        handler(0, 0, static_cast<float>(mouseMessage) * state_.runtime.TwipsPerPixelX(), 0.0f);
    }
}

void QtNotifyIcons::ActAsIfRightButtonReleased() {
    for (const auto& [key, icon] : icons_) {
        if (icon.callbackMessage == WM_MOUSEMOVE) DeliverLater(key.first, WM_RBUTTONUP);
    }
}

QSystemTrayIcon* QtNotifyIcons::TrayIcon(HWND hWnd, std::uint32_t uID) const {
    const auto found = icons_.find({hWnd, uID});
    return found == icons_.end() ? nullptr : found->second.shown;
}

}  // namespace ostrevane
