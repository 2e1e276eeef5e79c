// The contracts of menu.h, notify_icon.h and tray_form.h, written once and run over each
// implementation: the in-memory stand-in that every test of the logic drives, and the Qt layer
// the program runs on. A drift between the two would otherwise show only end to end.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/memory/memory_tray.h"
#include "platform/qt/program_icon.h"
#include "platform/qt/qt_forms_runtime.h"
#include "platform/qt/qt_tray.h"

namespace ostrevane {
namespace {

// A popup as the user sees it: the shown items in order, "-" for a separator, "*" before the
// default item.
using Shown = std::vector<std::string>;

constexpr int WM_RBUTTONUP = 517;
constexpr std::uint32_t kByPosition = static_cast<std::uint32_t>(-1);

// The in-memory notification area, menus and tray forms.
class MemoryTrayLayer {
public:
    MemoryTray& Tray() { return tray_; }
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
        tray_.SendMouseMessage(hWnd, uID, WM_RBUTTONUP);
    }
    float TwipsPerPixelX() const { return tray_.TwipsPerPixelX(); }

private:
    MemoryTray tray_;
};

// The Qt layer, offscreen, as on a desktop with a StatusNotifierItem host: icons are made at
// once.
class QtTrayLayer {
public:
    QtTray& Tray() { return tray_; }
    Shown ShownItems(const Menu&, HMENU handle) const {
        QMenu& menu = *tray_.MenuWidget(handle);
        emit menu.aboutToShow();  // the layer hands new items over when the menu is about to show
        Shown shown;
        for (QAction* action : menu.actions()) {
            if (!action->isVisible()) continue;
            const QString text = action->isSeparator() ? QStringLiteral("-") : action->text();
            shown.push_back((action == menu.defaultAction() ? "*" + text : text).toStdString());
        }
        return shown;
    }
    bool IconShown(HWND hWnd, std::uint32_t uID) const {
        return tray_.TrayIcon(hWnd, uID) != nullptr;
    }
    // A StatusNotifierItem host reports the right button as a context request.
    void ReleaseRightButtonOver(HWND hWnd, std::uint32_t uID) {
        emit tray_.TrayIcon(hWnd, uID)->activated(QSystemTrayIcon::Context);
        QTest::qWait(20);  // delivered from the event loop
    }
    float TwipsPerPixelX() const { return runtime_.TwipsPerPixelX(); }

private:
    QtFormsRuntime runtime_{ProgramIcon()};
    QtTray tray_{runtime_,
                 ProgramIcon(),
                 {.waitForTray = false,
                  .statusNotifierHostPresent = [] { return true; },
                  .xembedTrayPresent = [] { return false; },
                  .watchForTrays = [](QObject&, std::function<void()>) {}}};
};

// A tray form as the tray form builds it: a picture box, and a popup whose first item is a
// hidden template, then a separator and three fixed items.
template <typename Layer>
class TrayContract : public testing::Test {
protected:
    TrayContract() {
        form = layer.Tray().CreateTrayForm("frmIcon");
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

    MenuApi& Menus() { return layer.Tray(); }
    NotifyIcons& Icons() { return layer.Tray(); }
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
    std::unique_ptr<TrayFormWindow> form;
    PictureBox* pichook = nullptr;
    Menu* popup = nullptr;
    MenuItem* launchTemplate = nullptr;
    MenuItem* dash = nullptr;
    std::vector<float> mouseMoves;
};

using Layers = testing::Types<MemoryTrayLayer, QtTrayLayer>;
class LayerNames {
public:
    template <typename Layer>
    static std::string GetName(int) {
        return std::is_same_v<Layer, MemoryTrayLayer> ? "Memory" : "Qt";
    }
};
TYPED_TEST_SUITE(TrayContract, Layers, LayerNames);

TYPED_TEST(TrayContract, MenuHandlesLeadFromTheFormToItsPopupAndNowhereElse) {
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

TYPED_TEST(TrayContract, HiddenItemsTakeNoPlaceAndShowAgainWhereTheyStand) {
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
}

// The default item is named by its position among the shown items, and the mark stays with
// that item while items come and go around it.
TYPED_TEST(TrayContract, TheDefaultItemIsChosenByShownPositionAndStaysWithItsItem) {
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
    this->popup->InsertItem({"", "Third", true}, *this->dash);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"Third", "-", "Edit Program List", "About Ostrel", "*Exit Ostrel"}));

    EXPECT_NE(menus.SetMenuDefaultItem(popup, 0, kByPosition), 0);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"*Third", "-", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
}

// The mark goes with its item: an item added later, in its place, is not the default.
TYPED_TEST(TrayContract, RemovingTheDefaultItemLeavesNoDefault) {
    MenuItem& first = this->popup->InsertItem({"", "First", true}, *this->dash);
    ASSERT_NE(this->Menus().SetMenuDefaultItem(this->PopupHandle(), 0, kByPosition), 0);
    this->popup->RemoveItem(first);
    this->popup->InsertItem({"", "Second", true}, *this->dash);
    EXPECT_EQ(this->ShownItems(),
              (Shown{"Second", "-", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
}

TYPED_TEST(TrayContract, ADefaultItemCallThatNamesNoShownItemChangesNothing) {
    auto& menus = this->Menus();
    const HMENU popup = this->PopupHandle();
    ASSERT_NE(menus.SetMenuDefaultItem(popup, 1, kByPosition), 0);
    const Shown before = this->ShownItems();
    EXPECT_EQ(menus.SetMenuDefaultItem(popup, 4, kByPosition), 0) << "past the shown items";
    EXPECT_EQ(menus.SetMenuDefaultItem(popup, 0, 0), 0) << "by command identifier";
    EXPECT_EQ(menus.SetMenuDefaultItem(popup + 1000, 0, kByPosition), 0) << "no such menu";
    EXPECT_EQ(this->ShownItems(), before);
}

TYPED_TEST(TrayContract, AnIconIsAddedOnceAndDeletedOnce) {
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
}

// The icon's callback reaches its picture box as a mouse move whose X is the mouse message
// times TwipsPerPixelX.
TYPED_TEST(TrayContract, TheRightButtonsReleaseReachesThePictureBoxAsMessage517InTwips) {
    ASSERT_NE(this->Icons().Shell_NotifyIconA(NIM_ADD, this->Record(1)), 0);
    this->layer.ReleaseRightButtonOver(this->pichook->hWnd(), 1);
    ASSERT_EQ(this->mouseMoves.size(), 1u);
    EXPECT_FLOAT_EQ(this->mouseMoves[0], WM_RBUTTONUP * this->layer.TwipsPerPixelX());
}

}  // namespace
}  // namespace ostrevane
