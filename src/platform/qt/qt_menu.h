#pragma once

#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/menu.h"

class QAction;
class QMenu;

namespace ostrevane {

class QtFormsRuntime;

// A menu item as a QAction: a caption of exactly "-" makes it a separator, and "&" marks the
// access key, as Qt reads it too.
class QtMenuItem : public MenuItem {
public:
    QtMenuItem(const QtFormsRuntime& runtime, QAction* action, const MenuItemSpec& spec);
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

// A top-level menu as a QMenu. The QMenu is deleted later, not at once, since the command that
// destroys the menu may run while the menu is still on the way back from showing.
class QtMenu : public Menu {
public:
    explicit QtMenu(const QtFormsRuntime& runtime);
    ~QtMenu() override;
    MenuItem& AddItem(const MenuItemSpec& spec) override;
    MenuItem& InsertItem(const MenuItemSpec& spec, const MenuItem& before) override;
    void RemoveItem(const MenuItem& item) override;

    QMenu* Widget() const { return menu_; }
    // Makes the item at this position among the shown items the default one, drawn bold.
    bool SetDefaultByPosition(std::uint32_t position);

private:
    const QtFormsRuntime& runtime_;
    QPointer<QMenu> menu_;
    std::vector<std::unique_ptr<QtMenuItem>> items_;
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
