#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/menu.h"

struct HFONT__;
struct HMENU__;

namespace ostrevane {

class Win32FormsRuntime;
class Win32Menu;
class Win32MenuBar;

// The text a menu item shows for a caption: ShownName's, and where that is wider than half the
// work area in the system's menu font, cut to that width with "...", so the popup stays on the
// screen. Only the text shown is cut; the item keeps its caption whole.
std::string MenuItemText(const std::string& caption);
// The font the system draws menus in, made once and kept for the life of the process.
HFONT__* SystemMenuFont();

// A menu item of a Win32 menu, known to it by a 16-bit command identifier. A caption of exactly
// "-" makes it a separator; "&" marks the access key, as Windows reads it too.
class Win32MenuItem : public MenuItem {
public:
    Win32MenuItem(Win32Menu& menu, std::uint16_t id, const MenuItemSpec& design)
        : menu_(menu), id_(id), caption_(design.caption), visible_(design.visible) {}
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override;
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override;
    std::uint16_t Id() const { return id_; }

private:
    friend class Win32Menu;
    Win32Menu& menu_;
    std::uint16_t id_;
    std::string caption_;
    bool visible_;
};

// The shown items of a menu as a popup shows them: each row's command identifier and caption,
// the captions kept end to end in one string (a list of 32,767 rows is two allocations).
class PopupEntries {
public:
    void Add(std::uint16_t id, const std::string& caption) {
        rows_.push_back({id, text_.size(), caption.size()});
        text_ += caption;
    }
    int Size() const { return static_cast<int>(rows_.size()); }
    std::uint16_t Id(int row) const { return rows_[static_cast<std::size_t>(row)].id; }
    std::string_view Caption(int row) const {
        const Row& at = rows_[static_cast<std::size_t>(row)];
        return std::string_view(text_).substr(at.start, at.length);
    }
    void Reserve(std::size_t rows) { rows_.reserve(rows); }

private:
    struct Row {
        std::uint16_t id;
        std::size_t start;
        std::size_t length;
    };
    std::vector<Row> rows_;
    std::string text_;
};

// A popup menu made by CreatePopupMenu. A hidden item is not in it at all, so positions count
// the shown items only, as SetMenuDefaultItem's do; the default mark goes with its item through
// being hidden and shown again.
//
// The system's menu holds the shown items only while there are few enough of them for a menu
// that fits on a screen (kMirroredItems). Wine takes each new item in time proportional to the
// items the menu already holds: 32,767 launch items took four and a half minutes to put in. A
// longer list is kept here alone, and shown in the program's own popup (Win32ScrollingPopup).
class Win32Menu : public Menu {
public:
    explicit Win32Menu(const Win32FormsRuntime& runtime, Win32MenuBar* menuBar = nullptr);
    ~Win32Menu() override;
    Win32Menu(const Win32Menu&) = delete;
    Win32Menu& operator=(const Win32Menu&) = delete;

    MenuItem& AddItem(const MenuItemSpec& design) override;
    MenuItem& InsertItem(const MenuItemSpec& design, const MenuItem& before) override;
    void RemoveItem(const MenuItem& item) override;

    static constexpr std::size_t kMirroredItems = 512;

    HMENU__* Handle() const { return menu_; }
    // The menu that owns this handle; nullptr for a handle that is not a Win32Menu's.
    static Win32Menu* FromHandle(HMENU__* handle);
    // Whether the system's menu holds the shown items now.
    bool Mirrored() const { return mirrored_; }
    // The shown items in order, and the position of the default one among them (-1 for none).
    // The rows are made again only after the menu changed: a popup opened again takes the same.
    std::shared_ptr<const PopupEntries> Entries() const;
    int DefaultPosition() const;
    // SetMenuDefaultItem on this menu: by position among the shown items (`byPosition`) or by
    // command identifier. Naming no item takes the mark off, as the system does.
    int SetDefault(unsigned item, bool byPosition);
    // Runs the Click of the item the popup returned; it may destroy this menu.
    void Choose(unsigned id);

private:
    friend class Win32MenuItem;
    using Items = std::list<std::unique_ptr<Win32MenuItem>>;

    MenuItem& Insert(const MenuItemSpec& design, Items::iterator before);
    std::uint16_t NewId();
    void PutIntoMenu(Items::iterator item);
    void TakeOutOfMenu(Win32MenuItem& item);
    void UpdateCaption(const Win32MenuItem& item);
    void InsertIntoSystemMenu(const Win32MenuItem& item, unsigned place, bool byPosition);
    void Mirror();
    void Unmirror();
    void Changed();

    const Win32FormsRuntime& runtime_;
    Win32MenuBar* menuBar_;
    HMENU__* menu_;
    // In menu order; each item's place looked up by address and by identifier, so that adding
    // and removing launch items costs the same whatever the menu's length.
    Items items_;
    std::unordered_map<const MenuItem*, Items::iterator> places_;
    std::unordered_map<std::uint16_t, Items::iterator> byId_;
    std::vector<std::uint16_t> freeIds_;
    std::uint16_t nextId_ = 1;
    std::size_t shownCount_ = 0;
    bool mirrored_ = true;
    const Win32MenuItem* default_ = nullptr;
    mutable std::shared_ptr<const PopupEntries> entries_;
};

// A window's menu bar: CreateMenu, each top-level menu a popup of it.
class Win32MenuBar : public MenuBar {
public:
    explicit Win32MenuBar(const Win32FormsRuntime& runtime);
    ~Win32MenuBar() override;
    Win32MenuBar(const Win32MenuBar&) = delete;
    Win32MenuBar& operator=(const Win32MenuBar&) = delete;

    Menu& AddMenu(const std::string& name, const std::string& caption) override;
    HMENU__* Handle() const { return bar_; }
    // Makes the popup rows of the menus that changed since (Win32Menu::Entries).
    void PrepareRows() const;
    // Runs when a menu of the bar changes, at each change.
    std::function<void()> MenuChanged;

private:
    const Win32FormsRuntime& runtime_;
    HMENU__* bar_;
    std::vector<std::unique_ptr<Win32Menu>> menus_;
};

}  // namespace ostrevane
