#include "platform/qt/tray/qt_menu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/forms/qt_text.h"
#include "platform/qt/tray/qt_scrolling_popup.h"

namespace ostrevane {

QtMenuItem::QtMenuItem(const QtFormsRuntime& runtime, QAction* action, const MenuItemSpec& design)
    : action_(action), caption_(design.caption), visible_(design.visible) {
    SetCaption(design.caption);
    SetVisible(design.visible);
    triggered_ = QObject::connect(action_, &QAction::triggered, [this, &runtime] {
        if (runtime.HasEnded()) return;
        // A copy: the command may destroy this item.
        if (auto click = Click) click();
    });
}

QtMenuItem::~QtMenuItem() { QObject::disconnect(triggered_); }

void QtMenuItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    const bool separator = caption == "-";
    action_->setSeparator(separator);
    action_->setText(separator ? QString() : MenuItemText(caption));
}

void QtMenuItem::SetVisible(bool visible) {
    visible_ = visible;
    action_->setVisible(visible);
}

QtMenu::QtMenu(const QtFormsRuntime& runtime) : runtime_(runtime), menu_(new QMenu) {
    // Should a host ask Qt to show the exported menu itself, it scrolls too.
    MakeMenuScroll(*menu_);
    // A host that shows the exported menu itself announces it: the menu is brought up to date.
    QObject::connect(menu_, &QMenu::aboutToShow, &alive_, [this] { Sync(); });
}

QtMenu::~QtMenu() {
    std::vector<QAction*> actions = std::move(retired_);
    actions.insert(actions.end(), spare_.begin(), spare_.end());
    for (const auto& item : items_) actions.push_back(item->Action());
    places_.clear();
    items_.clear();
    for (QMenu* widget : {static_cast<QMenu*>(menu_), static_cast<QMenu*>(popup_)}) {
        if (widget == nullptr) continue;
        widget->hide();
        widget->deleteLater();
    }
    // Deleted after the menus, which let go of each of them at once as they go.
    for (QAction* action : actions) action->deleteLater();
}

QMenu* QtMenu::Widget() {
    Sync();
    return menu_;
}

QMenu* QtMenu::PreparePopup(const QPoint& at) {
    if (!popup_) popup_ = new QtScrollingPopup;
    popup_->setDefaultAction(defaultAction_);
    popup_->SetRows(ShownActions(), at);
    return popup_;
}

void QtMenu::PrepareToPopUp(const QPoint& at) {
    if (popup_ && popup_->isVisible()) return;  // its rows are not changed under the user
    QMenu* popup = PreparePopup(at);
    popup->ensurePolished();
    popup->sizeHint();
    popup->winId();
}

// The actions of the shown items as Qt's menu lays them out: hidden items take no place, and
// a separator is left out first, last and right after another.
QList<QAction*> QtMenu::ShownActions() const {
    QList<QAction*> shown;
    shown.reserve(static_cast<qsizetype>(items_.size()));
    bool afterSeparator = true;
    for (const auto& item : items_) {
        if (!item->Visible()) continue;
        QAction* action = item->Action();
        const bool separator = action->isSeparator();
        if (separator && afterSeparator) continue;
        shown.append(action);
        afterSeparator = separator;
    }
    while (!shown.isEmpty() && shown.last()->isSeparator()) shown.removeLast();
    return shown;
}

// A shown menu keeps its window, and with it an image of the menu's size shared with the
// display server, until it is deleted. Qt makes both again when the menu is next shown.
void ReleaseMenuWindow(QMenu& menu) {
    if (auto* popup = dynamic_cast<QtScrollingPopup*>(&menu); popup && !popup->isVisible())
        popup->destroy();
}

MenuItem& QtMenu::AddItem(const MenuItemSpec& design) {
    QAction* action = TakeAction();
    const auto at =
        items_.insert(items_.end(), std::make_unique<QtMenuItem>(runtime_, action, design));
    places_.emplace(at->get(), at);
    Changed();
    return **at;
}

MenuItem& QtMenu::InsertItem(const MenuItemSpec& design, const MenuItem& before) {
    const auto place = places_.find(&before);
    const auto next = place == places_.end() ? items_.end() : place->second;
    QAction* action = TakeAction();
    const auto at = items_.insert(next, std::make_unique<QtMenuItem>(runtime_, action, design));
    places_.emplace(at->get(), at);
    Changed();
    return **at;
}

void QtMenu::RemoveItem(const MenuItem& item) {
    const auto place = places_.find(&item);
    if (place == places_.end()) return;
    const auto at = place->second;
    places_.erase(place);
    QAction* action = (*at)->Action();
    items_.erase(at);
    RefreshPopupSoon();
    // The mark goes with its item; the action may come back as another item's.
    if (action == defaultAction_) SetDefaultAction(nullptr);
    if (inMenu_.remove(action) && menu_) {
        retired_.push_back(action);
        Changed();
    } else {
        spare_.push_back(action);
    }
}

QAction* QtMenu::TakeAction() {
    if (spare_.empty()) return new QAction();
    QAction* action = spare_.back();
    spare_.pop_back();
    return action;
}

void QtMenu::SyncSoon(bool soon) {
    syncSoon_ = soon;
    if (soon) Changed();
}

void QtMenu::Changed() {
    dirty_ = true;
    RefreshPopupSoon();
    if (syncSoon_ && !syncQueued_ && menu_) {
        syncQueued_ = true;
        QMetaObject::invokeMethod(
            &alive_,
            [this] {
                syncQueued_ = false;
                Sync();
            },
            Qt::QueuedConnection);
    }
}

// Items that change while the popup is open (the list file was edited meanwhile) reach it
// once the change is over.
void QtMenu::RefreshPopupSoon() {
    if (popup_ && popup_->isVisible() && !popupRefreshQueued_) {
        popupRefreshQueued_ = true;
        QMetaObject::invokeMethod(
            &alive_,
            [this] {
                popupRefreshQueued_ = false;
                if (popup_ && popup_->isVisible()) popup_->ReplaceRows(ShownActions());
            },
            Qt::QueuedConnection);
    }
}

// Qt's menus take each new action in time proportional to the actions they hold, so a long
// list of launch items is handed over only when the menu is about to be seen, once for all the
// items added since.
void QtMenu::Sync() {
    if (!dirty_ || !menu_) return;
    dirty_ = false;
    if (!retired_.empty()) {
        // Removed items leave together: the QMenu is emptied (it owns none of the actions) and
        // every present item goes back in below.
        menu_->clear();
        inMenu_.clear();
        spare_.insert(spare_.end(), retired_.begin(), retired_.end());
        retired_.clear();
        QList<QAction*> actions;
        actions.reserve(static_cast<qsizetype>(items_.size()));
        for (const auto& item : items_) actions.append(item->Action());
        menu_->addActions(actions);
        for (QAction* action : actions) inMenu_.insert(action);
        if (defaultAction_) menu_->setDefaultAction(defaultAction_);
        return;
    }
    QAction* before = nullptr;  // the next action already in the menu, walking back
    for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
        QAction* action = (*item)->Action();
        if (!inMenu_.contains(action)) {
            menu_->insertAction(before, action);
            inMenu_.insert(action);
        }
        before = action;
    }
}

bool QtMenu::SetDefaultByPosition(std::uint32_t position) {
    std::uint32_t shown = 0;
    for (const auto& item : items_) {
        if (!item->Visible()) continue;
        if (shown++ == position) {
            SetDefaultAction(item->Action());
            return true;
        }
    }
    return false;
}

void QtMenu::ClearDefault() { SetDefaultAction(nullptr); }

void QtMenu::SetDefaultAction(QAction* action) {
    defaultAction_ = action;
    if (menu_) menu_->setDefaultAction(action);
    if (popup_) popup_->setDefaultAction(action);
}

Menu& QtMenuBar::AddMenu(const std::string&, const std::string& caption) {
    menus_.push_back(std::make_unique<QtMenu>(runtime_));
    menus_.back()->Widget()->setTitle(QString::fromStdString(caption));
    if (MenuAdded) MenuAdded(*menus_.back());
    return *menus_.back();
}

QtMenu* QtMenuBar::MenuAt(std::int32_t position) const {
    if (position < 0 || position >= static_cast<std::int32_t>(menus_.size())) return nullptr;
    return menus_[static_cast<std::size_t>(position)].get();
}

}  // namespace ostrevane
