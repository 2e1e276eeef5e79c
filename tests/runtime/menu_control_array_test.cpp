/*
 * Drives a control array of menu items through an in-memory tray. Elements are loaded from a
 * hidden template and changed through the array, then observed from outside, either as the
 * captions the menu shows or as the Click calls a popup raises. Each test starts from a fresh
 * fixture in which element 0 alone is loaded.
 */
#include <gtest/gtest.h>

#include "platform/memory/memory_tray.h"
#include "runtime/menu_control_array.h"
#include "runtime/runtime_error.h"
#include "support/error_number.h"

namespace ostrevane {
namespace {

// A menu with a hidden template, the array's elements after it and one fixed item after them.
class MenuControlArrayTest : public testing::Test {
protected:
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const auto& item : tray.Shown(menu)) captions.push_back(item.caption);
        return captions;
    }

    // Declaration order matters: the form comes from the tray, the menu from the form, and the
    // array is given the menu and two of its items.
    MemoryTray tray;
    std::unique_ptr<TrayFormWindow> form = tray.CreateTrayForm("frmTest");
    Menu& menu = form->Menus().AddMenu("mnuTest", "Test");
    MenuItem& element0 = menu.AddItem({"mnuItem", "Template", false});
    MenuItem& fixed = menu.AddItem({"mnuFixed", "Fixed", true});
    MenuControlArray array{menu, element0, fixed};
};

TEST_F(MenuControlArrayTest, LoadedElementsCopyTheTemplateAndStandInIndexOrder) {
    EXPECT_EQ(array.UBound(), 0);
    // Index 3 is loaded before 1 and 2, so the order of the captions shows that index decides the
    // place.
    array.Load(3);
    EXPECT_EQ(array(3).Caption(), "Template");
    EXPECT_FALSE(array(3).Visible());
    array.Load(1);
    array.Load(2);
    for (std::int16_t i = 1; i <= 3; ++i) {
        array(i).SetCaption("Item " + std::to_string(i));
        array(i).SetVisible(true);
    }
    EXPECT_EQ(array.UBound(), 3);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Item 1", "Item 2", "Item 3", "Fixed"}));

    array.Unload(2);
    // The bound is the highest loaded index, so the gap at 2 leaves it at 3.
    EXPECT_EQ(array.UBound(), 3);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Item 1", "Item 3", "Fixed"}));
    array.Unload(3);
    EXPECT_EQ(array.UBound(), 1);
}

TEST_F(MenuControlArrayTest, ChoosingAnElementRaisesClickWithItsIndex) {
    std::vector<std::int16_t> clicked;
    array.Click = [&](std::int16_t index) { clicked.push_back(index); };
    array.Load(1);
    array.Load(2);
    for (std::int16_t i : {2, 1}) {
        array(i).SetCaption("Item " + std::to_string(i));
        array(i).SetVisible(true);
        tray.ChooseInNextPopup("Item " + std::to_string(i));
        form->PopupMenu(menu);
    }
    EXPECT_EQ(clicked, (std::vector<std::int16_t>{2, 1}));
}

TEST_F(MenuControlArrayTest, MisusedElementsAreRunTimeErrors) {
    array.Load(1);
    EXPECT_EQ(ErrorNumberOf([&] { array.Load(1); }), kObjectAlreadyLoaded);
    EXPECT_EQ(ErrorNumberOf([&] { array.Unload(0); }), kCannotUnloadDesignControl);
    EXPECT_EQ(ErrorNumberOf([&] { array.Unload(2); }), kControlArrayElementMissing);
    EXPECT_EQ(ErrorNumberOf([&] { array(2); }), kControlArrayElementMissing);
    // None of the four failed calls may have added or removed an element.
    EXPECT_EQ(array.UBound(), 1);
}

}  // namespace
}  // namespace ostrevane
