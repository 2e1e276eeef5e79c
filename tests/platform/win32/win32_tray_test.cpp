#include "platform/win32/win32_tray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32_forms_runtime.h"
#include "platform/win32/win32_menu.h"

#include <windows.h>

#include <shellapi.h>

// The Win32 headers name their own record so; the tests use both.
#undef NOTIFYICONDATA

namespace ostrevane {
namespace {

std::string ItemText(::HMENU menu, int position) {
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// The tray form's window on Win32, built as the tray form builds it: a picture box for the
// icon's callbacks and a menu bar whose first menu is the popup, with a hidden template item, a
// separator and three fixed items.
class Win32TrayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(runtime.HiddenOwner(), nullptr)
            << "no window can be made: the tests of the windows need a display (Xvfb)";
        window = tray.CreateTrayForm("frmIcon");
        pichook = &window->AddPictureBox("Pichook");
        popup = &window->Menus().AddMenu("mnuPopUp", "PopUp");
        launchTemplate = &popup->AddItem({"mnuLaunch", "LaunchProgram", false});
        dash = &popup->AddItem({"mnudash", "-", true});
        edit = &popup->AddItem({"mnuEdit", "Edit Program List", true});
        popup->AddItem({"mnuAbout", "About Ostrel", true});
        exit = &popup->AddItem({"mnuExit", "Exit Ostrel", true});
    }
    ~Win32TrayTest() override {
        window.reset();
        runtime.ProcessPendingMessages();
    }

    ::HMENU PopupHandle() const { return static_cast<Win32Menu*>(popup)->Handle(); }
    ::HWND WindowHandle() const {
        return reinterpret_cast<::HWND>(
            static_cast<std::intptr_t>(static_cast<std::int32_t>(window->hWnd())));
    }

    Win32FormsRuntime runtime;
    Win32Tray tray{runtime};
    std::unique_ptr<TrayFormWindow> window;
    PictureBox* pichook = nullptr;
    Menu* popup = nullptr;
    MenuItem* launchTemplate = nullptr;
    MenuItem* dash = nullptr;
    MenuItem* edit = nullptr;
    MenuItem* exit = nullptr;
};

// The 88-byte record's fields go into the system's own version-1 record one by one: the
// handles widened as Windows widens them, the tip's 64 bytes as they are.
TEST(Win32IconRecord, TheRecordsFieldsReachTheSystemsRecordUnchanged) {
    ostrevane::NOTIFYICONDATA record;
    record.cbSize = 88;
    record.hWnd = 0x00010050;
    record.uID = 1;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = 512;
    record.hIcon = 0xFFFF8123;  // a handle with the top bit set widens with ones
    record.szTip.fill(' ');
    std::memcpy(record.szTip.data(), "Ostrevane\0", 10);
    record.szTip[63] = '\xE9';

    NOTIFYICONDATAA native{};
    ASSERT_LE(NativeIconRecordSize(), sizeof native);
    ToNativeIconRecord(record, &native);
    EXPECT_EQ(native.cbSize, NativeIconRecordSize());
    EXPECT_EQ(NativeIconRecordSize(), sizeof(void*) == 8 ? 104u : 88u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(native.hWnd), 0x00010050u);
    EXPECT_EQ(native.uID, 1u);
    EXPECT_EQ(native.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(native.uCallbackMessage, 512u);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(native.hIcon), static_cast<std::int32_t>(0xFFFF8123));
    EXPECT_EQ(std::memcmp(native.szTip, record.szTip.data(), 64), 0);
}

// GetMenu, GetSubMenu and SetMenuDefaultItem are the real calls on the form's menu bar. Hidden
// items are not in the menu, so positions count the shown items; the default mark stays with
// its item when items are added or removed around it, and when it is hidden and shown again.
TEST_F(Win32TrayTest, TheDefaultItemIsChosenByShownPositionAndStaysWithItsItem) {
    const ostrevane::HMENU bar = tray.GetMenu(window->hWnd());
    ASSERT_NE(bar, 0u);
    const ostrevane::HMENU sub = tray.GetSubMenu(bar, 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(PopupHandle()) & 0xFFFFFFFFu, sub);
    EXPECT_EQ(tray.GetSubMenu(bar, 1), 0u);

    EXPECT_EQ(GetMenuItemCount(PopupHandle()), 4);
    EXPECT_NE(tray.SetMenuDefaultItem(sub, 3, static_cast<std::uint32_t>(-1)), 0);
    EXPECT_EQ(ItemText(PopupHandle(), 3), "Exit Ostrel");
    EXPECT_EQ(GetMenuDefaultItem(PopupHandle(), TRUE, 0), 3u);
    EXPECT_EQ(GetMenuState(PopupHandle(), 0, MF_BYPOSITION) & MF_SEPARATOR,
              static_cast<UINT>(MF_SEPARATOR));

    // Launch items go in before the separator.
    MenuItem& first = popup->InsertItem({"mnuLaunch", "Notepad", true}, *dash);
    MenuItem& second = popup->InsertItem({"mnuLaunch", "Tools && More", true}, *dash);
    EXPECT_EQ(ItemText(PopupHandle(), 0), "Notepad");
    EXPECT_EQ(ItemText(PopupHandle(), 1), "Tools && More");
    EXPECT_EQ(GetMenuDefaultItem(PopupHandle(), TRUE, 0), 5u);
    popup->RemoveItem(first);
    EXPECT_EQ(GetMenuDefaultItem(PopupHandle(), TRUE, 0), 4u);
    exit->SetVisible(false);
    EXPECT_EQ(GetMenuItemCount(PopupHandle()), 4);
    exit->SetVisible(true);
    EXPECT_EQ(GetMenuDefaultItem(PopupHandle(), TRUE, 0), 4u);
    EXPECT_EQ(ItemText(PopupHandle(), 4), "Exit Ostrel");

    // A hidden item shown again comes back in its place; a caption changed while hidden shows.
    launchTemplate->SetCaption("Shown again");
    launchTemplate->SetVisible(true);
    EXPECT_EQ(ItemText(PopupHandle(), 0), "Shown again");
    EXPECT_EQ(ItemText(PopupHandle(), 1), "Tools && More");
    second.SetCaption("Renamed");
    EXPECT_EQ(ItemText(PopupHandle(), 1), "Renamed");
}

// The icon's callback is the record's message on the picture box's window, with the mouse
// message in lParam: MouseMove gets that number times TwipsPerPixelX as X.
TEST_F(Win32TrayTest, TheIconsCallbackRaisesMouseMoveWithTheMessageInTwips) {
    std::vector<float> xs;
    pichook->MouseMove = [&](std::int16_t, std::int16_t, float x, float) { xs.push_back(x); };
    const auto box = reinterpret_cast<::HWND>(
        static_cast<std::intptr_t>(static_cast<std::int32_t>(pichook->hWnd())));
    ASSERT_TRUE(IsWindow(box));
    for (const LPARAM message : {WM_LBUTTONDOWN, WM_RBUTTONUP}) {
        SendMessageA(box, WM_MOUSEMOVE, 1, message);
    }
    EXPECT_EQ(xs,
              (std::vector<float>{513 * runtime.TwipsPerPixelX(), 517 * runtime.TwipsPerPixelX()}));
    EXPECT_NE(pichook->PictureHandle(), 0u);
}

// The popup opens at the pointer; the chosen item's Click runs before PopupMenu returns, and
// may unload the form whose popup it is.
TEST_F(Win32TrayTest, ThePopupRunsTheChosenCommandWhichMayUnloadTheForm) {
    std::vector<std::string> chosen;
    edit->Click = [&] { chosen.push_back("edit"); };
    exit->Click = [&] {
        chosen.push_back("exit");
        window.reset();
    };
    // Keys typed while the popup is open: the menu's own loop reads them.
    static ::HWND target;
    static std::vector<WPARAM> keys;
    target = WindowHandle();
    const auto typeWhileOpen = [](std::vector<WPARAM> typed) {
        keys = std::move(typed);
        SetTimer(nullptr, 0, 100, [](::HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            for (const WPARAM key : keys) PostMessageA(target, WM_KEYDOWN, key, 1);
        });
    };
    typeWhileOpen({VK_DOWN, VK_RETURN});  // the separator is passed over
    window->PopupMenu(*popup);
    EXPECT_EQ(chosen, std::vector<std::string>{"edit"});
    typeWhileOpen({VK_ESCAPE});
    window->PopupMenu(*popup);
    EXPECT_EQ(chosen, std::vector<std::string>{"edit"});
    typeWhileOpen({VK_UP, VK_RETURN});
    window->PopupMenu(*popup);
    EXPECT_EQ(chosen, (std::vector<std::string>{"edit", "exit"}));
    EXPECT_EQ(window, nullptr);
}

// A name wider than half the work area shows cut to that width in the system's menu font, with
// "..." after the most characters that fit; the item keeps its caption whole, and choosing it
// runs its command.
TEST_F(Win32TrayTest, ALongNameShowsCutToHalfTheScreenAndItsItemKeepsEveryByte) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    const HFONT menuFont = CreateFontIndirectA(&metrics.lfMenuFont);
    const HDC context = CreateCompatibleDC(nullptr);
    SelectObject(context, menuFont);
    const auto widthOf = [&](const std::string& text) {
        SIZE size{};
        GetTextExtentPoint32A(context, text.data(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    const int half = (work.right - work.left) / 2;

    struct Case {
        const char* what;
        std::string name;
        bool cut;
    };
    const Case cases[] = {
        {"a short name", "Notepad", false},
        {"wide letters, fewer than the shown bytes", std::string(120, 'W'), true},
        {"the longest name a list holds", std::string(32767, 'n'), true},
        {"a name in the ANSI code page", "Caf\xE9 " + std::string(32762, 'x'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuItem& item = popup->InsertItem({"mnuLaunch", c.name, true}, *dash);
        std::string shown(1024, '\0');
        shown.resize(static_cast<std::size_t>(GetMenuStringA(
            PopupHandle(), 0, shown.data(), static_cast<int>(shown.size()), MF_BYPOSITION)));
        if (!c.cut) {
            EXPECT_EQ(shown, c.name);
        } else {
            ASSERT_GT(shown.size(), 3u);
            ASSERT_EQ(shown.substr(shown.size() - 3), "...");
            const std::string kept = shown.substr(0, shown.size() - 3);
            EXPECT_EQ(c.name.compare(0, kept.size(), kept), 0) << shown;
            EXPECT_LE(widthOf(shown), half) << shown;
            EXPECT_GT(widthOf(c.name.substr(0, kept.size() + 1) + "..."), half)
                << "cut shorter than it needs: " << shown;
        }
        bool chosen = false;
        item.Click = [&] { chosen = true; };
        static ::HWND target;
        target = WindowHandle();
        SetTimer(nullptr, 0, 100, [](::HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            PostMessageA(target, WM_KEYDOWN, VK_DOWN, 1);
            PostMessageA(target, WM_KEYDOWN, VK_RETURN, 1);
        });
        window->PopupMenu(*popup);
        EXPECT_TRUE(chosen);
        EXPECT_EQ(item.Caption(), c.name);
        popup->RemoveItem(item);
    }
    DeleteDC(context);
    DeleteObject(menuFont);
}

// A later start's request for the popup reaches each icon's callback as the right button's
// release, from the event loop; an icon deleted hears nothing.
TEST_F(Win32TrayTest, ARightButtonReleaseIsDeliveredToTheIconsCallbackOnRequest) {
    std::vector<float> xs;
    pichook->MouseMove = [&](std::int16_t, std::int16_t, float x, float) { xs.push_back(x); };
    ostrevane::NOTIFYICONDATA record;
    record.cbSize = 88;
    record.hWnd = pichook->hWnd();
    record.uID = 1;
    record.uFlags = NIF_MESSAGE | NIF_ICON;
    record.uCallbackMessage = WM_MOUSEMOVE;
    record.hIcon = pichook->PictureHandle();
    ASSERT_EQ(tray.Shell_NotifyIconA(NIM_ADD, record), 1);

    tray.ActAsIfRightButtonReleased();
    EXPECT_TRUE(xs.empty()) << "delivered at once, not from the event loop";
    runtime.ProcessPendingMessages();
    EXPECT_EQ(xs, std::vector<float>{517 * runtime.TwipsPerPixelX()});

    ASSERT_EQ(tray.Shell_NotifyIconA(NIM_DELETE, record), 1);
    tray.ActAsIfRightButtonReleased();
    runtime.ProcessPendingMessages();
    EXPECT_EQ(xs.size(), 1u);
}

// Explorer starting again tells every window so; the tray adds its icons to the new tray.
TEST_F(Win32TrayTest, AnIconIsAddedAgainWhenTheTaskBarIsCreatedAgain) {
    ostrevane::NOTIFYICONDATA record;
    record.cbSize = 88;
    record.hWnd = pichook->hWnd();
    record.uID = 1;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = WM_MOUSEMOVE;
    record.hIcon = pichook->PictureHandle();
    std::memcpy(record.szTip.data(), "Ostrevane", 10);
    ASSERT_EQ(tray.Shell_NotifyIconA(NIM_ADD, record), 1);

    NOTIFYICONDATAA native{};
    ToNativeIconRecord(record, &native);
    ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &native));  // gone with the old tray
    SendMessageA(WindowHandle(), tray.TaskbarCreatedMessage(), 0, 0);
    EXPECT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &native)) << "the icon was not added again";

    ASSERT_EQ(tray.Shell_NotifyIconA(NIM_ADD, record), 1);
    EXPECT_EQ(tray.Shell_NotifyIconA(NIM_DELETE, record), 1);
    SendMessageA(WindowHandle(), tray.TaskbarCreatedMessage(), 0, 0);
    EXPECT_FALSE(::Shell_NotifyIconA(NIM_DELETE, &native)) << "a deleted icon came back";
}

}  // namespace
}  // namespace ostrevane
