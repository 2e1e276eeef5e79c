/*
 * Keeps a list of menu items in step with the actions of a QMenu, and a menu bar as a plain list
 * of such menus. Each item pushes its caption and visibility into its QAction and passes the
 * action's trigger on to its Click handler. The menu owns the items, while the actions are
 * children of the QMenu.
 */
#include "platform/qt/qt_menu.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "platform/qt/qt_forms_runtime.h"

namespace ostrevane {

QtMenuItem::QtMenuItem(const QtFormsRuntime& runtime, QAction* action, const MenuItemSpec& spec)
    : action_(action), caption_(spec.caption), visible_(spec.visible) {
    SetCaption(spec.caption);
    SetVisible(spec.visible);
    triggered_ = QObject::connect(action_, &QAction::triggered, [this, &runtime] {
        if (runtime.HasEnded()) return;
        // A copy: the command may destroy this item.
        if (auto click = Click) click();
    });
}

// The connection has no receiver object to end it, and its lambda holds this item; the action can
// outlive the item, so the link is cut here.
QtMenuItem::~QtMenuItem() { QObject::disconnect(triggered_); }

// Both properties are set each time, so an item can turn into a separator and back; Caption()
// still returns "-" for one.
void QtMenuItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    const bool separator = caption == "-";
    action_->setSeparator(separator);
    action_->setText(separator ? QString() : QString::fromStdString(caption));
}

void QtMenuItem::SetVisible(bool visible) {
    visible_ = visible;
    action_->setVisible(visible);
}

QtMenu::QtMenu(const QtFormsRuntime& runtime) : runtime_(runtime), menu_(new QMenu) {}

QtMenu::~QtMenu() {
    items_.clear();
    if (menu_) {
        menu_->hide();
        menu_->deleteLater();
    }
}

MenuItem& QtMenu::AddItem(const MenuItemSpec& spec) {
    auto* action = new QAction(menu_);
    menu_->addAction(action);
    items_.push_back(std::make_unique<QtMenuItem>(runtime_, action, spec));
    return *items_.back();
}

// If `before` is not in this menu, the new item goes last in both the QMenu and the list.
MenuItem& QtMenu::InsertItem(const MenuItemSpec& spec, const MenuItem& before) {
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [&](const auto& item) { return item.get() == &before; });
    auto* action = new QAction(menu_);
    menu_->insertAction(at == items_.end() ? nullptr : (*at)->Action(), action);
    return **items_.insert(at, std::make_unique<QtMenuItem>(runtime_, action, spec));
}

void QtMenu::RemoveItem(const MenuItem& item) {
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [&](const auto& candidate) { return candidate.get() == &item; });
    if (at == items_.end()) return;
    // Fetched before the erase, which destroys the item that holds the pointer.
    QAction* action = (*at)->Action();
    items_.erase(at);
    menu_->removeAction(action);
    // Deferred, since the action may be the one whose trigger is running.
    action->deleteLater();
}

bool QtMenu::SetDefaultByPosition(std::uint32_t position) {
    std::uint32_t shown = 0;
    for (const auto& item : items_) {
        // Hidden items use up no position: with shown, hidden, shown, position 1 is the third
        // item.
        if (!item->Visible()) continue;
        if (shown++ == position) {
            menu_->setDefaultAction(item->Action());
            return true;
        }
    }
    return false;
}

Menu& QtMenuBar::AddMenu(const std::string&, const std::string& caption) {
    menus_.push_back(std::make_unique<QtMenu>(runtime_));
    menus_.back()->Widget()->setTitle(QString::fromStdString(caption));
    // Called once the menu is stored and titled, so the listener can keep its address.
    if (MenuAdded) MenuAdded(*menus_.back());
    return *menus_.back();
}

QtMenu* QtMenuBar::MenuAt(std::int32_t position) const {
    if (position < 0 || position >= static_cast<std::int32_t>(menus_.size())) return nullptr;
    return menus_[static_cast<std::size_t>(position)].get();
}

}  // namespace ostrevane
