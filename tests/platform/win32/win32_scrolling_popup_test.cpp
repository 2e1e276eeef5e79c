#include "platform/win32/win32_scrolling_popup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32_forms_runtime.h"
#include "platform/win32/win32_menu.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_window_handles.h"

#include <windows.h>

namespace ostrevane {
namespace {

std::vector<std::string> Programs(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back("Program " + std::to_string(i));
    return names;
}

// Runs `action` from the popup's own loop `milliseconds` from now.
std::function<void()>* pendingAction = nullptr;
void CALLBACK RunPending(::HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    std::unique_ptr<std::function<void()>> action(pendingAction);
    pendingAction = nullptr;
    if (action) (*action)();
}
void Later(UINT milliseconds, std::function<void()> action) {
    delete pendingAction;
    pendingAction = new std::function<void()>(std::move(action));
    SetTimer(nullptr, 0, milliseconds, RunPending);
}

void Key(::HWND window, UINT key) { PostMessageA(window, WM_KEYDOWN, key, 0); }

// Closes a popup still open after five seconds, and says so.
::HWND guarded = nullptr;
bool guardFired = false;
void CALLBACK Guard(::HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    guardFired = true;
    Key(guarded, VK_ESCAPE);
}
void Click(::HWND window, int x, int y) {
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// The tray form's popup as the tray form builds it: the launch items go in above the separator
// after the default mark was set on "Exit Ostrel" by its position.
class Win32ScrollingPopupTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(runtime.HiddenOwner(), nullptr)
            << "no window can be made: the tests of the windows need a display (Xvfb)";
        window = tray.CreateTrayForm("frmIcon");
        popup = &static_cast<Win32Menu&>(window->Menus().AddMenu("mnuPopUp", "PopUp"));
        dash = &popup->AddItem({"mnudash", "-", true});
        for (const char* fixed : {"Edit Program List", "About Ostrel", "Exit Ostrel"}) {
            MenuItem& item = popup->AddItem({"mnuFixed", fixed, true});
            item.Click = [this, fixed] { clicked.push_back(fixed); };
        }
        tray.SetMenuDefaultItem(Handle32(popup->Handle()), 3, 1);
    }
    ~Win32ScrollingPopupTest() override {
        delete pendingAction;
        pendingAction = nullptr;
        window.reset();
        runtime.ProcessPendingMessages();
    }

    void Build(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            MenuItem& item = popup->InsertItem({"mnuLaunch", name, true}, *dash);
            item.Click = [this, name] { clicked.push_back(name); };
        }
        entries = popup->Entries();
    }
    std::string Caption(int row) const {
        return row < 0 ? std::string() : std::string(entries->Caption(row));
    }
    std::string CaptionOf(std::uint16_t id) const {
        for (int row = 0; row < entries->Size(); ++row) {
            if (entries->Id(row) == id) return std::string(entries->Caption(row));
        }
        return {};
    }

    // Opens the popup at the screen's top left corner, lets `act` play the user, and returns
    // the caption of the row chosen. A popup still open after five seconds is closed with Esc
    // and the test fails.
    std::string Run(Win32ScrollingPopup& shown, std::function<void(::HWND)> act) {
        ::HWND opened = nullptr;
        UINT_PTR guard = 0;
        guardFired = false;
        shown.Opened = [&](::HWND popupWindow) {
            opened = guarded = popupWindow;
            guard = SetTimer(nullptr, 0, 5000, Guard);
            act(popupWindow);
        };
        const std::uint16_t id = shown.Run(runtime.HiddenOwner());
        if (!guardFired) KillTimer(nullptr, guard);
        EXPECT_NE(opened, nullptr);
        EXPECT_FALSE(IsWindow(opened)) << "the popup's window outlived it";
        EXPECT_FALSE(guardFired) << "the popup did not close";
        return CaptionOf(id);
    }
    std::unique_ptr<Win32ScrollingPopup> Popup() {
        return std::make_unique<Win32ScrollingPopup>(popup->Entries(), popup->DefaultPosition(), 0,
                                                     0);
    }

    Win32FormsRuntime runtime;
    Win32Tray tray{runtime};
    std::unique_ptr<TrayFormWindow> window;
    Win32Menu* popup = nullptr;
    MenuItem* dash = nullptr;
    std::shared_ptr<const PopupEntries> entries;
    std::vector<std::string> clicked;
};

// A long list: the popup is as tall as the work area and holds a screen's worth of rows; the
// keys reach every row over all of them, the window following the selection.
TEST_F(Win32ScrollingPopupTest, TheKeysReachEveryRowOfALongList) {
    Build(Programs(3000));
    EXPECT_EQ(GetMenuItemCount(popup->Handle()), 0)
        << "the system's menu took the items one by one";
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    {
        const auto shown = Popup();
        EXPECT_FALSE(shown->AllFit());
        EXPECT_EQ(shown->Height(), work.bottom - work.top);
        EXPECT_LT(shown->Shown().last - shown->Shown().first, 100);
    }

    struct Case {
        std::vector<UINT> keys;
        std::string selected;
    };
    const std::vector<Case> cases = {
        {{VK_DOWN}, "Program 1"},
        {{VK_UP}, "Exit Ostrel"},
        {{VK_END}, "Exit Ostrel"},
        {{VK_END, VK_UP}, "About Ostrel"},
        {{VK_END, VK_UP, VK_UP, VK_UP}, "Program 3000"},  // over the separator
        {{VK_END, VK_DOWN}, "Program 1"},                 // wraps
        {{VK_HOME, VK_UP}, "Exit Ostrel"},
        {{VK_END, VK_HOME}, "Program 1"},
        {{VK_END, VK_NEXT}, "Exit Ostrel"},
        {{VK_HOME, VK_PRIOR}, "Program 1"},
        {{VK_HOME, VK_NEXT, VK_NEXT, VK_PRIOR}, ""},  // checked below
    };
    for (const Case& c : cases) {
        const auto shown = Popup();
        const std::string chosen = Run(*shown, [&](::HWND popupWindow) {
            for (const UINT key : c.keys) Key(popupWindow, key);
            Key(popupWindow, VK_ESCAPE);
        });
        EXPECT_EQ(chosen, "");
        const int selected = shown->SelectedRow();
        EXPECT_GE(selected, shown->Shown().first);
        EXPECT_LE(selected, shown->Shown().last);
        if (c.selected.empty()) {
            // A page down brings the row under the window to its top; a page up the row above
            // it to the bottom.
            EXPECT_EQ(selected, shown->Shown().last);
            EXPECT_GT(selected, 0);
        } else {
            EXPECT_EQ(Caption(selected), c.selected);
        }
    }

    // Enter chooses what the keys selected, through the tray form's popup: the item's Click
    // runs as it does for the system's menu.
    tray.PopupOpened = [](::HWND popupWindow) {
        Key(popupWindow, VK_END);
        Key(popupWindow, VK_UP);
        Key(popupWindow, VK_RETURN);
    };
    window->PopupMenu(*popup);
    EXPECT_EQ(clicked, std::vector<std::string>{"About Ostrel"});
}

// The wheel moves the rows one per turn and a hovered arrow one per tick; neither closes the
// popup, and the last row, scrolled into view, can be clicked.
TEST_F(Win32ScrollingPopupTest, TheWheelAndTheArrowsScrollAndTheLastRowCanBeClicked) {
    Build(Programs(3000));
    auto shown = Popup();
    EXPECT_EQ(Run(*shown,
                  [&](::HWND popupWindow) {
                      for (int turn = 0; turn < 3; ++turn) {
                          PostMessageA(popupWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
                      }
                      PostMessageA(popupWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
                      Key(popupWindow, VK_ESCAPE);
                  }),
              "");
    EXPECT_EQ(shown->Shown().first, 2);

    shown = Popup();
    EXPECT_EQ(Run(*shown,
                  [&](::HWND popupWindow) {
                      // The pointer itself is put there: the system tells the popup where
                      // it is.
                      POINT onArrow{10, shown->Height() - 4};
                      ClientToScreen(popupWindow, &onArrow);
                      SetCursorPos(onArrow.x, onArrow.y);
                      PostMessageA(popupWindow, WM_MOUSEMOVE, 0,
                                   MAKELPARAM(10, shown->Height() - 4));
                      Later(500, [popupWindow] { Key(popupWindow, VK_ESCAPE); });
                  }),
              "");
    EXPECT_GT(shown->Shown().first, 2) << "the hovered arrow did not scroll";
    EXPECT_LT(shown->Shown().first, 40);
    SetCursorPos(1000, 1000);

    shown = Popup();
    const int last = entries->Size() - 1;
    EXPECT_EQ(Run(*shown,
                  [&](::HWND popupWindow) {
                      for (int turn = 0; turn < 3000; ++turn) {
                          PostMessageA(popupWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
                      }
                      Later(50,
                            [&, popupWindow] { Click(popupWindow, 10, shown->RowTop(last) + 2); });
                  }),
              "Exit Ostrel");
    EXPECT_EQ(shown->Shown().last, last);
}

// Access keys are looked for in the whole list: the only row with the key is chosen; several
// with the same key are selected in turn.
TEST_F(Win32ScrollingPopupTest, AccessKeysReachRowsOutOfView) {
    std::vector<std::string> names = Programs(3000);
    names[1499] = "&Zebra";
    names[999] = "&Yak";
    names[2499] = "Y&ak && yeti";
    names[2799] = "&Yarrow";
    Build(names);
    struct Case {
        std::string typed;
        std::string selected;
        std::string chosen;
    };
    const std::vector<Case> cases = {
        {"y", "&Yak", ""}, {"yy", "&Yarrow", ""},     {"yyy", "&Yak", ""},  // the turn starts again
        {"Y", "&Yak", ""}, {"z", "&Zebra", "&Zebra"}, {"a", "Y&ak && yeti", "Y&ak && yeti"},
        {"q", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto shown = Popup();
        const std::string chosen = Run(*shown, [&](::HWND popupWindow) {
            for (const char typed : c.typed) {
                PostMessageA(popupWindow, WM_CHAR, static_cast<unsigned char>(typed), 0);
            }
            Key(popupWindow, VK_ESCAPE);
        });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(Caption(shown->SelectedRow()), c.selected);
        if (!c.selected.empty()) {
            EXPECT_GE(shown->SelectedRow(), shown->Shown().first);
            EXPECT_LE(shown->SelectedRow(), shown->Shown().last);
        }
    }
}

// The popup closes as a menu does, choosing nothing: Esc, a click outside it, another window
// taking the focus, the system cancelling modes. A click on an arrow or a separator keeps it.
TEST_F(Win32ScrollingPopupTest, ItClosesAsAMenuDoes) {
    Build(Programs(3000));
    ::HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 600, 600, 50, 50,
                                   nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* what;
        std::function<void(::HWND)> act;
    };
    const std::vector<Case> cases = {
        {"Esc", [](::HWND popupWindow) { Key(popupWindow, VK_ESCAPE); }},
        {"a click outside",
         [](::HWND popupWindow) {
             PostMessageA(popupWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, 10));
         }},
        {"another window active",
         [other](::HWND) { Later(50, [other] { SetActiveWindow(other); }); }},
        {"modes cancelled",
         [](::HWND popupWindow) { PostMessageA(popupWindow, WM_CANCELMODE, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = Popup();
        EXPECT_EQ(Run(*shown, c.act), "");
    }

    // The arrow below and then a separator are clicked; the popup stays open for Enter.
    const auto shown = Popup();
    EXPECT_EQ(Run(*shown,
                  [&](::HWND popupWindow) {
                      Click(popupWindow, 10, shown->Height() - 4);
                      Key(popupWindow, VK_END);
                      Later(50, [&, popupWindow] {
                          const int separator = entries->Size() - 4;
                          Click(popupWindow, 10, shown->RowTop(separator) + 1);
                          Key(popupWindow, VK_RETURN);
                      });
                  }),
              "Exit Ostrel");
    DestroyWindow(other);
    EXPECT_TRUE(clicked.empty()) << "the popup on its own runs no command";
}

// The default mark set on "Exit Ostrel" before the launch items came stays with it, and the
// popup draws it bold: its row has more ink than a launch item of the same caption.
TEST_F(Win32ScrollingPopupTest, TheDefaultItemIsDrawnBold) {
    std::vector<std::string> names = Programs(3000);
    names.back() = "Exit Ostrel";
    Build(names);
    const int exitRow = entries->Size() - 1;
    EXPECT_EQ(popup->DefaultPosition(), exitRow);
    const auto shown = Popup();
    int inkOfLaunchRow = 0;
    int inkOfDefaultRow = 0;
    Run(*shown, [&](::HWND popupWindow) {
        Key(popupWindow, VK_END);
        Key(popupWindow, VK_UP);  // "About Ostrel" selected: the two rows are drawn alike
        Later(200, [&, popupWindow] {
            UpdateWindow(popupWindow);
            HDC dc = GetDC(popupWindow);
            const COLORREF background = GetSysColor(COLOR_MENU);
            const auto ink = [&](int row) {
                int count = 0;
                const int top = shown->RowTop(row);
                const int bottom = shown->RowTop(row + 1);
                for (int y = top; y < bottom; ++y) {
                    for (int x = 0; x < shown->Width() - 2; ++x) {
                        if (GetPixel(dc, x, y) != background) ++count;
                    }
                }
                return count;
            };
            inkOfLaunchRow = ink(exitRow - 4);
            inkOfDefaultRow = ink(exitRow);
            ReleaseDC(popupWindow, dc);
            Key(popupWindow, VK_ESCAPE);
        });
    });
    EXPECT_GT(inkOfLaunchRow, 0) << "nothing was drawn";
    EXPECT_GT(inkOfDefaultRow, inkOfLaunchRow * 11 / 10);
}

// The system's menu holds the items while few enough of them are shown to fit a screen: a list
// shrunk below that puts them back, in order, with the default mark.
TEST_F(Win32ScrollingPopupTest, TheSystemsMenuHoldsTheItemsOfAShortListAgain) {
    std::vector<MenuItem*> launch;
    for (int i = 0; i < 600; ++i) {
        launch.push_back(&popup->InsertItem({"mnuLaunch", "P" + std::to_string(i), true}, *dash));
    }
    EXPECT_FALSE(popup->Mirrored());
    EXPECT_EQ(GetMenuItemCount(popup->Handle()), 0);
    for (int i = 0; i < 590; ++i) popup->RemoveItem(*launch[static_cast<std::size_t>(i)]);
    launch[595]->SetVisible(false);
    EXPECT_TRUE(popup->Mirrored());
    ASSERT_EQ(GetMenuItemCount(popup->Handle()), 13);
    char text[32] = {};
    GetMenuStringA(popup->Handle(), 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "P590");
    GetMenuStringA(popup->Handle(), 5, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "P596");
    EXPECT_EQ(GetMenuDefaultItem(popup->Handle(), TRUE, 0), 12u);

    // A short list that fits is shown by the system's menu; the popup agrees that it fits.
    const auto shown = Popup();
    EXPECT_TRUE(shown->AllFit());
}

}  // namespace
}  // namespace ostrevane
