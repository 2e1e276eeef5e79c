#pragma once

// The contracts of menu.h, notify_icon.h and tray_form.h, written once. Each platform's test
// program instantiates them for the in-memory stand-in that every test of the logic drives and
// for its own layer, so a drift between the stand-in and a real layer shows here, not only end
// to end.
//
// A layer type gives the fixture a tray and a view of what the desktop shows:
//   Windows(), Menus(), Icons()     its TrayWindows, MenuApi and NotifyIcons
//   ShownItems(menu, handle)        the menu's items as the user sees them (see Shown)
//   IconShown(hWnd, uID)            whether the desktop holds that icon
//   ReleaseRightButtonOver(hWnd, uID)  the user releases the right button over the icon
//   TwipsPerPixelX()
//   kAFailedDefaultItemCallClearsTheMark  see ADefaultItemCallThatNamesNoShownItemFails
//   kName                           the layer's name in the tests' names

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/contracts/contract_names.h"
#include "platform/memory/memory_tray.h"
#include "platform/menu.h"
#include "platform/notify_icon.h"
#include "platform/tray_form.h"

namespace ostrevane::tray_contract {

// A popup as the user sees it: the shown items in order, "-" for a separator, "*" before the
// default item.
using Shown = std::vector<std::string>;

constexpr int kRightButtonUp = 517;
constexpr std::uint32_t kByPosition = static_cast<std::uint32_t>(-1);

// The in-memory notification area, menus and tray forms.
class MemoryTrayLayer {
public:
    static constexpr const char* kName = "Memory";
    static constexpr bool kAFailedDefaultItemCallClearsTheMark = false;
    TrayWindows& Windows() { return tray_; }
    MenuApi& Menus() { return tray_; }
    NotifyIcons& Icons() { return tray_; }
    Shown ShownItems(const Menu& menu, HMENU) const {
        Shown shown;
        for (const MemoryTray::ShownItem& item : tray_.Shown(menu)) {
            shown.push_back((item.isDefault ? "*" : "") + (item.separator ? "-" : item.caption));
        }
        return shown;
    }
    bool IconShown(HWND hWnd, std::uint32_t uID) const {
        return tray_.Icons().count({hWnd, uID}) != 0;
    }
    void ReleaseRightButtonOver(HWND hWnd, std::uint32_t uID) {
        tray_.SendMouseMessage(hWnd, uID, kRightButtonUp);
    }
    float TwipsPerPixelX() const { return tray_.TwipsPerPixelX(); }

private:
    MemoryTray tray_;
};

// A tray form as the tray form builds it: a picture box, and a popup whose first item is a
// hidden template, then a separator and three fixed items.
template <typename Layer>
class TrayContract : public testing::Test {
protected:
    TrayContract() {
        form = layer.Windows().CreateTrayForm("frmIcon");
        pichook = &form->AddPictureBox("Pichook");
        pichook->MouseMove = [this](std::int16_t, std::int16_t, float x, float) {
            mouseMoves.push_back(x);
        };
        popup = &form->Menus().AddMenu("mnuPopUp", "PopUp");
        launchTemplate = &popup->AddItem({"mnuLaunch", "LaunchProgram", false});
        dash = &popup->AddItem({"mnudash", "-", true});
        popup->AddItem({"mnuEdit", "Edit Program List", true});
        popup->AddItem({"mnuAbout", "About Ostrel", true});
        popup->AddItem({"mnuExit", "Exit Ostrel", true});
    }

    MenuApi& Menus() { return layer.Menus(); }
    NotifyIcons& Icons() { return layer.Icons(); }
    HMENU PopupHandle() { return Menus().GetSubMenu(Menus().GetMenu(form->hWnd()), 0); }
    Shown ShownItems() { return layer.ShownItems(*popup, PopupHandle()); }
    NOTIFYICONDATA Record(std::uint32_t uID) const {
        NOTIFYICONDATA record;
        record.cbSize = 88;
        record.hWnd = pichook->hWnd();
        record.uID = uID;
        record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        record.uCallbackMessage = WM_MOUSEMOVE;
        record.hIcon = pichook->PictureHandle();
        record.szTip = {'O', 's', 't', 'r', 'e', 'v', 'a', 'n', 'e', '\0'};
        return record;
    }

    Layer layer;
    // Unloaded before the layer goes.
    std::unique_ptr<TrayFormWindow> form;
    PictureBox* pichook = nullptr;
    Menu* popup = nullptr;
    MenuItem* launchTemplate = nullptr;
    MenuItem* dash = nullptr;
    std::vector<float> mouseMoves;
};

TYPED_TEST_SUITE_P(TrayContract);

TYPED_TEST_P(TrayContract, MenuHandlesLeadFromTheFormToItsPopupAndNowhereElse) {
    auto& menus = this->Menus();
    const HMENU bar = menus.GetMenu(this->form->hWnd());
    ASSERT_NE(bar, 0u);
    EXPECT_NE(menus.GetSubMenu(bar, 0), 0u);
    EXPECT_NE(menus.GetSubMenu(bar, 0), bar);
    EXPECT_EQ(menus.GetSubMenu(bar, 1), 0u) << "a position with no menu";
    EXPECT_EQ(menus.GetSubMenu(bar, -1), 0u);
    EXPECT_EQ(menus.GetMenu(this->pichook->hWnd() + 1000), 0u) << "a window that is no form";
    EXPECT_EQ(menus.GetSubMenu(menus.GetSubMenu(bar, 0), 0), 0u) << "a popup is no menu bar";
}

TYPED_TEST_P(TrayContract, HiddenItemsTakeNoPlaceAndShowAgainWhereTheyStand) {
    EXPECT_EQ(this->ShownItems(), (Shown{"-", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
    this->launchTemplate->SetVisible(true);
    this->dash->SetVisible(false);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"LaunchProgram", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
    this->launchTemplate->SetVisible(false);
    this->dash->SetVisible(true);
    MenuItem& hidden = this->popup->InsertItem({"", "Hidden", false}, *this->dash);
    EXPECT_FALSE(hidden.Visible());
    EXPECT_EQ(this->ShownItems(), (Shown{"-", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
    // A caption changed while the item is hidden is the one it shows with.
    hidden.SetCaption("Shown again");
    hidden.SetVisible(true);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"Shown again", "-", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
}

// The default item is named by its position among the shown items, and the mark stays with
// that item while items come and go around it, and while it is hidden and shown again.
TYPED_TEST_P(TrayContract, TheDefaultItemIsChosenByShownPositionAndStaysWithItsItem) {
    auto& menus = this->Menus();
    const HMENU popup = this->PopupHandle();
    // Position 3 skips the hidden template: the separator, Edit, About, then Exit.
    EXPECT_NE(menus.SetMenuDefaultItem(popup, 3, kByPosition), 0);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"-", "Edit Program List", "About Ostrel", "*Exit Ostrel"}));

    MenuItem& first = this->popup->InsertItem({"", "First", true}, *this->dash);
    MenuItem& second = this->popup->InsertItem({"", "Second", true}, *this->dash);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"First", "Second", "-", "Edit Program List", "About Ostrel", "*Exit Ostrel"}));
    this->popup->RemoveItem(first);
    this->popup->RemoveItem(second);
    MenuItem& third = this->popup->InsertItem({"", "Third", true}, *this->dash);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"Third", "-", "Edit Program List", "About Ostrel", "*Exit Ostrel"}));

    EXPECT_NE(menus.SetMenuDefaultItem(popup, 0, kByPosition), 0);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"*Third", "-", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
    third.SetVisible(false);
    EXPECT_EQ(this->ShownItems(), (Shown{"-", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
    third.SetVisible(true);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"*Third", "-", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
}

// The mark goes with its item: an item added later, in its place, is not the default.
TYPED_TEST_P(TrayContract, RemovingTheDefaultItemLeavesNoDefault) {
    MenuItem& first = this->popup->InsertItem({"", "First", true}, *this->dash);
    ASSERT_NE(this->Menus().SetMenuDefaultItem(this->PopupHandle(), 0, kByPosition), 0);
    this->popup->RemoveItem(first);
    this->popup->InsertItem({"", "Second", true}, *this->dash);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"Second", "-", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
}

// A call that names no shown item fails. Where SetMenuDefaultItem is the system's own call
// (Win32), the system takes the mark off every item of the menu before it looks for the one
// named, so a failed call leaves the menu with no default item; the other layers leave the mark
// where it was. The program makes no such call: it marks one position that is always there.
TYPED_TEST_P(TrayContract, ADefaultItemCallThatNamesNoShownItemFails) {
    auto& menus = this->Menus();
    const HMENU popup = this->PopupHandle();
    ASSERT_NE(menus.SetMenuDefaultItem(popup, 1, kByPosition), 0);
    const Shown marked{"-", "*Edit Program List", "About Ostrel", "Exit Ostrel"};
    const Shown afterAFailure = TypeParam::kAFailedDefaultItemCallClearsTheMark
                                    ? Shown{"-", "Edit Program List", "About Ostrel", "Exit Ostrel"}
                                    : marked;
    EXPECT_EQ(menus.SetMenuDefaultItem(popup + 1000, 0, kByPosition), 0) << "no such menu";
    EXPECT_EQ(this->ShownItems(), marked) << "a call on another menu changes nothing here";

    EXPECT_EQ(menus.SetMenuDefaultItem(popup, 4, kByPosition), 0) << "past the shown items";
    EXPECT_EQ(this->ShownItems(), afterAFailure);
    ASSERT_NE(menus.SetMenuDefaultItem(popup, 1, kByPosition), 0);
    EXPECT_EQ(menus.SetMenuDefaultItem(popup, 0, 0), 0) << "by command identifier";
    EXPECT_EQ(this->ShownItems(), afterAFailure);
}

TYPED_TEST_P(TrayContract, AnIconIsAddedOnceAndDeletedOnce) {
    auto& icons = this->Icons();
    const HWND window = this->pichook->hWnd();
    EXPECT_FALSE(this->layer.IconShown(window, 1));
    EXPECT_NE(icons.Shell_NotifyIconA(NIM_ADD, this->Record(1)), 0);
    EXPECT_TRUE(this->layer.IconShown(window, 1));
    EXPECT_EQ(icons.Shell_NotifyIconA(NIM_ADD, this->Record(1)), 0) << "the same icon again";
    EXPECT_FALSE(this->layer.IconShown(window, 2));

    EXPECT_NE(icons.Shell_NotifyIconA(NIM_DELETE, this->Record(1)), 0);
    EXPECT_FALSE(this->layer.IconShown(window, 1));
    EXPECT_EQ(icons.Shell_NotifyIconA(NIM_DELETE, this->Record(1)), 0) << "deleted already";
    EXPECT_NE(icons.Shell_NotifyIconA(NIM_ADD, this->Record(1)), 0) << "added anew";
    EXPECT_TRUE(this->layer.IconShown(window, 1));
    EXPECT_NE(icons.Shell_NotifyIconA(NIM_DELETE, this->Record(1)), 0);
}

// The icon's callback reaches its picture box as a mouse move whose X is the mouse message
// times TwipsPerPixelX.
TYPED_TEST_P(TrayContract, TheRightButtonsReleaseReachesThePictureBoxAsMessage517InTwips) {
    ASSERT_NE(this->Icons().Shell_NotifyIconA(NIM_ADD, this->Record(1)), 0);
    this->layer.ReleaseRightButtonOver(this->pichook->hWnd(), 1);
    ASSERT_EQ(this->mouseMoves.size(), 1u);
    EXPECT_FLOAT_EQ(this->mouseMoves[0], kRightButtonUp * this->layer.TwipsPerPixelX());
    EXPECT_NE(this->Icons().Shell_NotifyIconA(NIM_DELETE, this->Record(1)), 0);
}

REGISTER_TYPED_TEST_SUITE_P(TrayContract, MenuHandlesLeadFromTheFormToItsPopupAndNowhereElse,
                            HiddenItemsTakeNoPlaceAndShowAgainWhereTheyStand,
                            TheDefaultItemIsChosenByShownPositionAndStaysWithItsItem,
                            RemovingTheDefaultItemLeavesNoDefault,
                            ADefaultItemCallThatNamesNoShownItemFails,
                            AnIconIsAddedOnceAndDeletedOnce,
                            TheRightButtonsReleaseReachesThePictureBoxAsMessage517InTwips);

}  // namespace ostrevane::tray_contract
