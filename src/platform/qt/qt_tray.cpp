#include "platform/qt/qt_tray.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <algorithm>
#include <vector>

#include "platform/qt/popup_chooser.h"
#include "platform/qt/qt_forms_runtime.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/tray_availability.h"

namespace ostrevane {
namespace {

constexpr HICON kProgramIcon = 0x50;

// Windows mouse-message numbers of the three buttons: down, up, double click.
constexpr int WM_LBUTTONDOWN = 513;
constexpr int WM_LBUTTONUP = 514;
constexpr int WM_LBUTTONDBLCLK = 515;
constexpr int WM_RBUTTONDOWN = 516;
constexpr int WM_RBUTTONUP = 517;
constexpr int WM_RBUTTONDBLCLK = 518;
constexpr int WM_MBUTTONDOWN = 519;
constexpr int WM_MBUTTONUP = 520;
constexpr int WM_MBUTTONDBLCLK = 521;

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

class QtPictureBox : public PictureBox {
public:
    explicit QtPictureBox(QtTray& tray) : tray_(tray), handle_(tray.NewHandle()) {
        tray_.pictureBoxes_[handle_] = this;
    }
    ~QtPictureBox() override { tray_.pictureBoxes_.erase(handle_); }
    HWND hWnd() const override { return handle_; }
    HICON PictureHandle() const override { return kProgramIcon; }

private:
    QtTray& tray_;
    HWND handle_;
};

// The tray form needs no window of its own on Linux: the icon is the tray's, and the menus pop
// up by themselves.
class QtTrayFormWindow : public TrayFormWindow {
public:
    QtTrayFormWindow(QtTray& tray, const QtFormsRuntime& runtime)
        : tray_(tray), handle_(tray.NewHandle()), menuHandle_(tray.NewHandle()), menuBar_(runtime) {
        tray_.forms_[handle_] = this;
        tray_.menuBars_[menuHandle_] = &menuBar_;
        menuBar_.MenuAdded = [this](QtMenu& menu) {
            const HMENU handle = tray_.NewHandle();
            tray_.menus_[handle] = &menu;
            menus_.push_back(handle);
        };
    }
    ~QtTrayFormWindow() override {
        for (const HMENU menu : menus_) tray_.menus_.erase(menu);
        tray_.menuBars_.erase(menuHandle_);
        tray_.forms_.erase(handle_);
    }

    HWND hWnd() const override { return handle_; }
    PictureBox& AddPictureBox(const std::string&) override {
        pictureBoxes_.push_back(std::make_unique<QtPictureBox>(tray_));
        return *pictureBoxes_.back();
    }
    MenuBar& Menus() override { return menuBar_; }
    void Hide() override {}
    void PopupMenu(Menu& menu) override {
        auto& qtMenu = static_cast<QtMenu&>(menu);
        // A command chosen from the popup runs inside exec and may unload the tray form (Exit),
        // destroying this window and the menu: nothing of theirs is touched after it.
        if (tray_.options_.popupAsWindow.value_or(false)) {
            // The window lists every item: it is given the menu that holds them all.
            if (QMenu* whole = qtMenu.Widget()) tray_.ChooseInWindow(*whole);
            return;
        }
        const QPoint at = QCursor::pos();
        QPointer<QMenu> widget = qtMenu.PreparePopup(at);
        if (!widget) return;
        QtFormsRuntime& runtime = tray_.runtime_;
        widget->exec(at);
        if (runtime.HasEnded()) return;
        // The popup's window and fonts are not kept while the program idles in the tray.
        if (widget) ReleaseMenuWindow(*widget);
        runtime.ReleaseMemoryWhenNoFormIsShown();
    }

    HMENU MenuBarHandle() const { return menuHandle_; }
    bool Owns(HWND pictureBox) const {
        return std::any_of(pictureBoxes_.begin(), pictureBoxes_.end(),
                           [&](const auto& box) { return box->hWnd() == pictureBox; });
    }
    QtMenu* Popup() const { return menuBar_.MenuAt(0); }

private:
    QtTray& tray_;
    HWND handle_;
    HMENU menuHandle_;
    QtMenuBar menuBar_;
    std::vector<HMENU> menus_;
    std::vector<std::unique_ptr<QtPictureBox>> pictureBoxes_;
};

QtTray::QtTray(QtFormsRuntime& runtime, QIcon programIcon, Options options)
    : runtime_(runtime), programIcon_(std::move(programIcon)), options_(std::move(options)) {
    if (!options_.statusNotifierHostPresent)
        options_.statusNotifierHostPresent = StatusNotifierHostPresent;
    if (!options_.xembedTrayPresent) options_.xembedTrayPresent = XEmbedTrayPresent;
    if (!options_.watchForTrays) options_.watchForTrays = WatchForTrays;
    if (!options_.popupAsWindow) {
        options_.popupAsWindow =
            QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }
    trayLooked_ = !options_.waitForTray;
    // Icons on XEmbed trays are windows Qt creates again whenever a tray starts, so their mouse
    // events are picked up for the whole application.
    QCoreApplication::instance()->installEventFilter(this);
}

QtTray::~QtTray() {
    QCoreApplication::instance()->removeEventFilter(this);
    for (auto& [key, icon] : icons_) {
        if (icon.shown) {
            icon.shown->hide();
            delete icon.shown;
        }
    }
}

std::int32_t QtTray::Shell_NotifyIconA(std::uint32_t dwMessage, const NOTIFYICONDATA& data) {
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
            ShowIcon(key, added);
        } else if (!trayWatch_) {
            trayWatch_ = std::make_unique<QObject>();
            options_.watchForTrays(*trayWatch_, [this] { LookForTray(); });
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
        if (icons_.empty()) trayWatch_.reset();
        return 1;
    }
    return 0;
}

void QtTray::LookForTray() {
    if (trayLooked_ || !trayWatch_) return;
    const bool statusNotifier = options_.statusNotifierHostPresent();
    if (!statusNotifier && !options_.xembedTrayPresent()) return;
    // Deleted from the event loop: this may run inside one of the watch's own signals.
    trayWatch_.release()->deleteLater();
    trayLooked_ = true;
    statusNotifier_ = statusNotifier;
    for (auto& [key, icon] : icons_) ShowIcon(key, icon);
}

void QtTray::ShowIcon(const std::pair<HWND, std::uint32_t>& key, Icon& icon) {
    if (icon.shown) return;
    auto* shown = new QSystemTrayIcon(this);
    icon.shown = shown;
    if (icon.hIcon == kProgramIcon) shown->setIcon(programIcon_);
    shown->setToolTip(QString::fromStdString(icon.tip));
    const HWND target = key.first;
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
        if (QtMenu* popup = PopupOf(target)) {
            popup->SyncSoon(true);
            shown->setContextMenu(popup->Widget());
        }
    }
    shown->show();
}

QtMenu* QtTray::PopupOf(HWND pictureBox) const {
    for (const auto& [handle, form] : forms_) {
        if (form->Owns(pictureBox)) return form->Popup();
    }
    return nullptr;
}

bool QtTray::eventFilter(QObject* watched, QEvent* event) {
    if (!IsMouseButtonEvent(event->type()) || !watched->inherits("QSystemTrayIconSys")) {
        return false;
    }
    // The XEmbed icon's window: find which of our icons it shows by its tool tip.
    const auto* widget = static_cast<const QWidget*>(watched);
    for (const auto& [key, icon] : icons_) {
        if (!icon.shown || icon.callbackMessage != WM_MOUSEMOVE) continue;
        if (icons_.size() > 1 && widget->toolTip() != icon.shown->toolTip()) continue;
        if (const int message = MouseMessage(*event)) DeliverLater(key.first, message);
        return true;
    }
    return false;
}

void QtTray::DeliverLater(HWND hWnd, int mouseMessage) {
    // Queued: the handler may open a popup or delete the icon whose event is being handled.
    QMetaObject::invokeMethod(
        this, [this, hWnd, mouseMessage] { Deliver(hWnd, mouseMessage); }, Qt::QueuedConnection);
}

void QtTray::Deliver(HWND hWnd, int mouseMessage) {
    if (runtime_.HasEnded()) return;
    const auto box = pictureBoxes_.find(hWnd);
    if (box == pictureBoxes_.end()) return;
    if (auto handler = box->second->MouseMove) {
        handler(0, 0, static_cast<float>(mouseMessage) * runtime_.TwipsPerPixelX(), 0.0f);
    }
}

HMENU QtTray::GetMenu(std::uint32_t hWnd) {
    const auto form = forms_.find(hWnd);
    return form == forms_.end() ? 0 : form->second->MenuBarHandle();
}

HMENU QtTray::GetSubMenu(HMENU hMenu, std::int32_t nPos) {
    const auto bar = menuBars_.find(hMenu);
    if (bar == menuBars_.end()) return 0;
    const QtMenu* menu = bar->second->MenuAt(nPos);
    if (menu == nullptr) return 0;
    for (const auto& [handle, candidate] : menus_) {
        if (candidate == menu) return handle;
    }
    return 0;
}

std::int32_t QtTray::SetMenuDefaultItem(HMENU hMenu, std::uint32_t uItem, std::uint32_t fByPos) {
    const auto found = menus_.find(hMenu);
    if (found == menus_.end() || fByPos == 0) return 0;
    if (uItem == 0xFFFFFFFFu) {
        found->second->ClearDefault();
        return 1;
    }
    return found->second->SetDefaultByPosition(uItem) ? 1 : 0;
}

std::unique_ptr<TrayFormWindow> QtTray::CreateTrayForm(const std::string&) {
    return std::make_unique<QtTrayFormWindow>(*this, runtime_);
}

void QtTray::ActAsIfRightButtonReleased() {
    for (const auto& [key, icon] : icons_) {
        if (icon.callbackMessage == WM_MOUSEMOVE) DeliverLater(key.first, WM_RBUTTONUP);
    }
}

// The popup's items in a window of their own. The chosen item's command runs after the window
// has gone, as the last thing here: it may unload the tray form, this popup with it.
void QtTray::ChooseInWindow(QMenu& popup) {
    if (chooser_) {
        // Asked again while it is open (a second press of the shortcut): it comes to the front.
        chooser_->raise();
        chooser_->activateWindow();
        return;
    }
    QPointer<QAction> chosen;
    {
        PopupChooser chooser(popup);
        chooser_ = &chooser;
        chosen = chooser.Choose();
    }
    if (runtime_.HasEnded()) return;
    runtime_.ReleaseMemoryWhenNoFormIsShown();
    if (chosen) chosen->trigger();
}

PopupChooser* QtTray::OpenChooser() const { return chooser_.data(); }

QSystemTrayIcon* QtTray::TrayIcon(HWND hWnd, std::uint32_t uID) const {
    const auto found = icons_.find({hWnd, uID});
    return found == icons_.end() ? nullptr : found->second.shown.data();
}

QMenu* QtTray::MenuWidget(HMENU hMenu) const {
    const auto found = menus_.find(hMenu);
    return found == menus_.end() ? nullptr : found->second->Widget();
}

}  // namespace ostrevane
