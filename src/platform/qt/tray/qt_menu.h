#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/menu.h"

class QAction;
class QMenu;
class QPoint;

namespace ostrevane {

class QtFormsRuntime;
class QtScrollingPopup;

// A menu item as a QAction: a caption of exactly "-" makes it a separator, and "&" marks the
// access key, as Qt reads it too.
class QtMenuItem : public MenuItem {
public:
    QtMenuItem(const QtFormsRuntime& runtime, QAction* action, const MenuItemSpec& design);
    ~QtMenuItem() override;
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override;
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override;
    QAction* Action() const { return action_; }

private:
    QAction* action_;
    QMetaObject::Connection triggered_;
    std::string caption_;
    bool visible_;
};

// Frees the window of a QtMenu's popup that is not shown, with the memory its picture takes.
void ReleaseMenuWindow(QMenu& menu);

// A top-level menu: a QMenu that holds every item, which is what a tray host is given to show,
// and a QtScrollingPopup that shows the items at the pointer. Both are deleted later, not at
// once, since the command that destroys the menu may run while the popup is still on the way
// back from showing. The items' actions have no parent: Qt removes a child from its parent's
// list in time proportional to the list, which made rebuilding thousands of launch items take
// seconds. New items reach the QMenu when it is next looked at (or soon after, once the menu is
// exported to a tray host), and the popup when it is next shown.
class QtMenu : public Menu {
public:
    explicit QtMenu(const QtFormsRuntime& runtime);
    ~QtMenu() override;
    MenuItem& AddItem(const MenuItemSpec& design) override;
    MenuItem& InsertItem(const MenuItemSpec& design, const MenuItem& before) override;
    void RemoveItem(const MenuItem& item) override;

    // The QMenu, holding every item.
    QMenu* Widget();
    // The popup, given the items it is to show at `at` (on that point's screen).
    QMenu* PreparePopup(const QPoint& at);
    // Makes ahead what the popup's next showing at `at` needs: its rows laid out, with the
    // fonts that takes, and its window.
    void PrepareToPopUp(const QPoint& at);
    // Makes the item at this position among the shown items the default one, drawn bold.
    bool SetDefaultByPosition(std::uint32_t position);
    void ClearDefault();
    // Keeps the QMenu up to date from the event loop: for a menu that a tray host shows.
    void SyncSoon(bool soon);

private:
    QAction* TakeAction();
    void Changed();
    void RefreshPopupSoon();
    void Sync();
    QList<QAction*> ShownActions() const;
    void SetDefaultAction(QAction* action);

    const QtFormsRuntime& runtime_;
    // Lives exactly as long as this object: what the QMenu's signals and queued calls are tied
    // to, since the QMenu itself outlives it for a moment.
    QObject alive_;
    QPointer<QMenu> menu_;
    QPointer<QtScrollingPopup> popup_;  // made when first shown
    // In menu order. A list, with each item's place looked up by address, so that inserting
    // and removing launch items costs the same whatever the menu's length.
    using Items = std::list<std::unique_ptr<QtMenuItem>>;
    Items items_;
    std::unordered_map<const MenuItem*, Items::iterator> places_;
    QSet<QAction*> inMenu_;  // the actions the QMenu holds
    // Removed items' actions that the QMenu still holds; they leave it at the next Sync, all at
    // once, and are deleted after that.
    std::vector<QAction*> retired_;
    // Actions out of the QMenu that no item uses: a rebuilt list of launch items takes them
    // again rather than making thousands of new ones.
    std::vector<QAction*> spare_;
    QPointer<QAction> defaultAction_;
    bool dirty_ = false;
    bool syncSoon_ = false;
    bool syncQueued_ = false;
    bool popupRefreshQueued_ = false;
};

class QtMenuBar : public MenuBar {
public:
    explicit QtMenuBar(const QtFormsRuntime& runtime) : runtime_(runtime) {}
    Menu& AddMenu(const std::string& name, const std::string& caption) override;
    QtMenu* MenuAt(std::int32_t position) const;
    std::function<void(QtMenu&)> MenuAdded;

private:
    const QtFormsRuntime& runtime_;
    std::vector<std::unique_ptr<QtMenu>> menus_;
};

}  // namespace ostrevane
