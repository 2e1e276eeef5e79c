#include "platform/win32/win32_menu.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_forms_runtime.h"

namespace ostrevane {

namespace {

constexpr char kSeparator[] = "-";
constexpr char kEllipsis[] = "...";

// The font the system draws menus in, on a memory device context of the screen, and half the
// width of the work area: what a menu item's text is measured against. Made once, kept for the
// life of the process.
struct MenuMeasure {
    MenuMeasure() {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
            font = CreateFontIndirectA(&metrics.lfMenuFont);
        }
        context = CreateCompatibleDC(nullptr);
        if (font) SelectObject(context, font);
        TEXTMETRICA glyphs{};
        if (GetTextMetricsA(context, &glyphs)) widestGlyph = glyphs.tmMaxCharWidth;
        RECT work{};
        if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
            widest = (work.right - work.left) / 2;
        } else {
            widest = GetSystemMetrics(SM_CXSCREEN) / 2;
        }
    }
    // As a menu draws it: "&" marks the access key and takes no room.
    int WidthOf(const std::string& text) const {
        RECT box{};
        DrawTextA(context, text.data(), static_cast<int>(text.size()), &box,
                  DT_CALCRECT | DT_SINGLELINE);
        return box.right - box.left;
    }

    HFONT font = nullptr;
    HDC context = nullptr;
    int widestGlyph = 0;
    int widest = 0;
};

const MenuMeasure& Measure() {
    static const MenuMeasure measure;
    return measure;
}

}  // namespace

HFONT SystemMenuFont() { return Measure().font; }

std::string MenuItemText(const std::string& caption) {
    std::string shown = ShownName(caption);
    const MenuMeasure& measure = Measure();
    // Most names have too few characters to be too wide even in the font's widest glyph, and
    // are never measured.
    if (measure.widestGlyph > 0 &&
        static_cast<long long>(shown.size()) * measure.widestGlyph <= measure.widest) {
        return shown;
    }
    if (measure.WidthOf(shown) <= measure.widest) return shown;
    // The name's characters as ShownName kept them, without its ellipsis; each place a
    // character ends, so a double-byte character is never cut in two.
    const std::string whole = caption.substr(0, caption.find('\0'));
    const std::string kept =
        shown == whole ? shown : shown.substr(0, shown.size() - (sizeof kEllipsis - 1));
    std::vector<std::size_t> ends;
    for (const char* at = kept.c_str();;) {
        const char* next = CharNextA(at);
        if (next == at) break;
        ends.push_back(static_cast<std::size_t>(next - kept.c_str()));
        at = next;
    }
    // The most characters that fit with the ellipsis after them, looked for between `fitting`
    // (known to fit) and `tooMany` (known not to). The system's count of the bytes that fit in
    // the room left (which takes "&" for a character) is nearly always the answer or one short
    // of it: two measurements then settle it.
    const auto fits = [&](std::size_t count) {
        return measure.WidthOf(kept.substr(0, count == 0 ? 0 : ends[count - 1]) + kEllipsis) <=
               measure.widest;
    };
    std::size_t fitting = 0;
    std::size_t tooMany = ends.size() + 1;
    int fitBytes = 0;
    SIZE extent{};
    if (GetTextExtentExPointA(measure.context, kept.data(), static_cast<int>(kept.size()),
                              measure.widest - measure.WidthOf(kEllipsis), &fitBytes, nullptr,
                              &extent)) {
        const auto guess = static_cast<std::size_t>(
            std::upper_bound(ends.begin(), ends.end(), static_cast<std::size_t>(fitBytes)) -
            ends.begin());
        if (!fits(guess)) {
            tooMany = guess;
        } else {
            fitting = guess;
            if (guess + 1 < tooMany && !fits(guess + 1)) tooMany = guess + 1;
        }
    }
    while (tooMany - fitting > 1) {
        const std::size_t count = fitting + (tooMany - fitting) / 2;
        if (fits(count)) {
            fitting = count;
        } else {
            tooMany = count;
        }
    }
    return kept.substr(0, fitting == 0 ? 0 : ends[fitting - 1]) + kEllipsis;
}

namespace {

// The item's type and text as the menu shows them.
struct ShownItem {
    explicit ShownItem(const std::string& caption)
        : separator(caption == kSeparator),
          text(separator ? std::string() : MenuItemText(caption)) {}
    void Describe(MENUITEMINFOA& info) {
        info.fMask |= MIIM_FTYPE;
        if (separator) {
            info.fType = MFT_SEPARATOR;
        } else {
            info.fType = MFT_STRING;
            info.fMask |= MIIM_STRING;
            info.dwTypeData = text.data();
        }
    }
    bool separator;
    std::string text;
};

}  // namespace

void Win32MenuItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    menu_.Changed();
    if (visible_) menu_.UpdateCaption(*this);
}

void Win32MenuItem::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    menu_.Changed();
    if (visible) {
        menu_.PutIntoMenu(menu_.byId_.at(id_));
    } else {
        menu_.TakeOutOfMenu(*this);
    }
}

namespace {

std::unordered_map<::HMENU, Win32Menu*>& Menus() {
    static std::unordered_map<::HMENU, Win32Menu*> menus;
    return menus;
}

}  // namespace

Win32Menu::Win32Menu(const Win32FormsRuntime& runtime, Win32MenuBar* menuBar)
    : runtime_(runtime), menuBar_(menuBar), menu_(CreatePopupMenu()) {
    Menus()[menu_] = this;
}

Win32Menu::~Win32Menu() {
    Menus().erase(menu_);
    DestroyMenu(menu_);
}

Win32Menu* Win32Menu::FromHandle(::HMENU handle) {
    const auto found = Menus().find(handle);
    return found == Menus().end() ? nullptr : found->second;
}

std::shared_ptr<const PopupEntries> Win32Menu::Entries() const {
    if (entries_) return entries_;
    auto entries = std::make_shared<PopupEntries>();
    entries->Reserve(shownCount_);
    for (const auto& item : items_) {
        if (item->visible_) entries->Add(item->id_, item->caption_);
    }
    entries_ = std::move(entries);
    return entries_;
}

int Win32Menu::DefaultPosition() const {
    int position = 0;
    for (const auto& item : items_) {
        if (!item->visible_) continue;
        if (item.get() == default_) return position;
        ++position;
    }
    return -1;
}

int Win32Menu::SetDefault(unsigned item, bool byPosition) {
    const Win32MenuItem* named = nullptr;
    if (byPosition) {
        unsigned position = 0;
        for (const auto& candidate : items_) {
            if (!candidate->visible_) continue;
            if (position++ == item) {
                named = candidate.get();
                break;
            }
        }
    } else if (const auto found = byId_.find(static_cast<std::uint16_t>(item));
               item <= 0xFFFF && found != byId_.end()) {
        named = found->second->get();
    }
    default_ = named;
    if (mirrored_) return ::SetMenuDefaultItem(menu_, item, byPosition ? TRUE : FALSE);
    return named ? 1 : 0;
}

MenuItem& Win32Menu::AddItem(const MenuItemSpec& design) { return Insert(design, items_.end()); }

MenuItem& Win32Menu::InsertItem(const MenuItemSpec& design, const MenuItem& before) {
    const auto place = places_.find(&before);
    return Insert(design, place == places_.end() ? items_.end() : place->second);
}

MenuItem& Win32Menu::Insert(const MenuItemSpec& design, Items::iterator before) {
    Changed();
    const std::uint16_t id = NewId();
    const auto at = items_.insert(before, std::make_unique<Win32MenuItem>(*this, id, design));
    places_.emplace(at->get(), at);
    byId_.emplace(id, at);
    if (design.visible) PutIntoMenu(at);
    return **at;
}

void Win32Menu::RemoveItem(const MenuItem& item) {
    const auto place = places_.find(&item);
    if (place == places_.end()) return;
    Changed();
    const auto at = place->second;
    Win32MenuItem& removed = **at;
    if (removed.visible_) TakeOutOfMenu(removed);
    if (default_ == &removed) default_ = nullptr;
    freeIds_.push_back(removed.id_);
    byId_.erase(removed.id_);
    places_.erase(place);
    items_.erase(at);
}

// Command identifiers are 16-bit; those of removed items are used again, so a list rebuilt
// any number of times never runs out of them.
std::uint16_t Win32Menu::NewId() {
    if (!freeIds_.empty()) {
        const std::uint16_t id = freeIds_.back();
        freeIds_.pop_back();
        return id;
    }
    return nextId_++;
}

// The item goes in right before the next shown item after it, or at the end.
void Win32Menu::PutIntoMenu(Items::iterator item) {
    ++shownCount_;
    if (!mirrored_) return;
    if (shownCount_ > kMirroredItems) {
        Unmirror();
        return;
    }
    auto next = std::next(item);
    while (next != items_.end() && !(*next)->visible_) ++next;
    if (next != items_.end()) {
        InsertIntoSystemMenu(**item, (*next)->id_, false);
    } else {
        InsertIntoSystemMenu(**item, static_cast<UINT>(GetMenuItemCount(menu_)), true);
    }
}

void Win32Menu::TakeOutOfMenu(Win32MenuItem& item) {
    --shownCount_;
    if (mirrored_) {
        RemoveMenu(menu_, item.id_, MF_BYCOMMAND);
    } else if (shownCount_ <= kMirroredItems) {
        // `item` is still in the list, marked hidden or about to be removed: Mirror skips it.
        const bool wasVisible = item.visible_;
        item.visible_ = false;
        Mirror();
        item.visible_ = wasVisible;
    }
}

void Win32Menu::InsertIntoSystemMenu(const Win32MenuItem& item, unsigned place, bool byPosition) {
    ShownItem look(item.caption_);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE;
    info.wID = item.id_;
    info.fState = &item == default_ ? MFS_DEFAULT : 0;
    look.Describe(info);
    InsertMenuItemA(menu_, place, byPosition ? TRUE : FALSE, &info);
}

// The system's menu takes every shown item again, in order.
void Win32Menu::Mirror() {
    mirrored_ = true;
    UINT position = 0;
    for (const auto& item : items_) {
        if (item->visible_) InsertIntoSystemMenu(*item, position++, true);
    }
}

void Win32Menu::Unmirror() {
    mirrored_ = false;
    for (int count = GetMenuItemCount(menu_); count > 0; --count) {
        RemoveMenu(menu_, static_cast<UINT>(count - 1), MF_BYPOSITION);
    }
}

void Win32Menu::UpdateCaption(const Win32MenuItem& item) {
    if (!mirrored_) return;
    ShownItem look(item.caption_);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    look.Describe(info);
    SetMenuItemInfoA(menu_, item.id_, FALSE, &info);
}

void Win32Menu::Choose(unsigned id) {
    if (runtime_.HasEnded()) return;
    const auto found = byId_.find(static_cast<std::uint16_t>(id));
    if (found == byId_.end()) return;
    // A copy: the command may destroy the item and the menu.
    if (auto click = (*found->second)->Click) click();
}

Win32MenuBar::Win32MenuBar(const Win32FormsRuntime& runtime)
    : runtime_(runtime), bar_(CreateMenu()) {}

Win32MenuBar::~Win32MenuBar() {
    // The menus are let go first: each destroys its own popup.
    while (GetMenuItemCount(bar_) > 0) RemoveMenu(bar_, 0, MF_BYPOSITION);
    DestroyMenu(bar_);
}

void Win32Menu::Changed() {
    entries_.reset();
    if (menuBar_ != nullptr && menuBar_->MenuChanged) menuBar_->MenuChanged();
}

void Win32MenuBar::PrepareRows() const {
    for (const auto& menu : menus_) menu->Entries();
}

Menu& Win32MenuBar::AddMenu(const std::string&, const std::string& caption) {
    menus_.push_back(std::make_unique<Win32Menu>(runtime_, this));
    AppendMenuA(bar_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menus_.back()->Handle()),
                caption.c_str());
    return *menus_.back();
}

}  // namespace ostrevane
