/*
 * Checks that the run style stored with a list entry reaches the window of the program it starts.
 * The list is written before the program starts; then, for one entry after another, the test opens
 * the popup from the tray icon, picks the entry by keyboard, finds the new window by its title and
 * compares its state with the one expected.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/e2e_session.h"
#include "e2e/window_state.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

// The real program with a window manager (Openbox) and an XEmbed tray, and a list of three
// entries that start xlogo with the run styles 0, 1 and 2: normal, minimized, maximized. xlogo
// does not set _NET_WM_PID, so its window is known by its client's process.
TEST(WindowStyleEndToEnd, EachRunStyleChosenFromThePopupShowsInTheProgramsWindow) {
    E2eSession session("window-style", OSTREVANE_E2E_ARTEFACTS);
    session.StartWindowManager();
    session.StartTray();
    std::ofstream(session.AppFolder() / "Progams.lst", std::ios::binary)
        << "\"Logo normal\",\"xlogo -title LogoNormal\",0\r\n"
        << "\"Logo minimized\",\"xlogo -title LogoMinimized\",1\r\n"
        << "\"Logo maximized\",\"xlogo -title LogoMaximized\",2\r\n";
    session.StartProgram(OSTREVANE_EXECUTABLE);
    // Looked up once and used for the three rounds, so the clicks rely on the icon staying where
    // it is.
    std::optional<WindowInfo> icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = session.TrayIcon("Ostrevane")).has_value(); }, 15s))
        << "the icon never reached the tray";

    struct Case {
        const char* title;
        bool (WindowState::*state)() const;
    };
    const Case cases[] = {{"LogoNormal", &WindowState::NormalBothWays},
                          {"LogoMinimized", &WindowState::IconicBothWays},
                          {"LogoMaximized", &WindowState::MaximizedBothWays}};
    // `entry` counts from 1 because it is also the number of Down presses: the first press selects
    // the first entry, so entry 2 needs Down, Down, Return.
    for (int entry = 1; entry <= 3; ++entry) {
        const Case& c = cases[entry - 1];
        SCOPED_TRACE(c.title);
        session.MoveMouse(icon->CenterX(), icon->CenterY());
        session.Click(3);
        ASSERT_TRUE(WaitUntil(
            [&] {
                // The icon is a window of the program too, but lies inside the tray panel. One
                // outside it must be the popup.
                const auto panel = session.TrayPanel();
                for (const WindowInfo& window : session.Windows("Ostrevane")) {
                    if (!panel || !window.Inside(*panel)) return true;
                }
                return false;
            },
            5s))
            << "no popup";
        std::vector<std::string> keys(entry, "Down");
        keys.push_back("Return");
        session.Keys(keys);

        std::string window;
        ASSERT_TRUE(WaitUntil([&] {
            // WM_STATE is set by the window manager when it takes over the window, so a title
            // alone is not enough to go on.
            const auto windows = session.ClientWindows(c.title);
            if (!windows.empty()) window = windows.front();
            return !window.empty() && !StateOf(session, window).wmState.empty();
        })) << "the program's window never came";
        EXPECT_TRUE(WaitUntil([&] { return (StateOf(session, window).*c.state)(); }, 5s))
            << StateOf(session, window).wmState << " / " << StateOf(session, window).netWmState;
        session.Screenshot(c.title);
    }
    EXPECT_TRUE(session.ProgramRunning());
}

}  // namespace
}  // namespace ostrevane::e2e
