#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "e2e/e2e_fixture.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

// The real program on a private X server with an XEmbed tray, and a list of three entries: two
// small scripts that leave a marker file, and a program that does not exist.
class TrayEndToEnd : public EndToEndTest {
protected:
    TrayEndToEnd() {
        WriteList(Record("First", WriteMarkerScript("first").string() + " one", 0) +
                  Record("Second", WriteMarkerScript("second").string() + " two", 1) +
                  Record("Missing", MissingProgram(), 0));
    }

    std::string MissingProgram() const { return (session_->Root() / "no such program").string(); }

    // The popup: a window of the program's that is not in the tray.
    std::optional<WindowInfo> Popup() const {
        const auto outside = WindowsOutsideTray();
        if (outside.empty()) return std::nullopt;
        return outside.front();
    }
    std::optional<WindowInfo> WaitForPopup() const {
        std::optional<WindowInfo> popup;
        WaitUntil([&] { return (popup = Popup()).has_value(); }, 5s);
        return popup;
    }
    void OpenPopup(const WindowInfo& icon) const {
        session_->MoveMouse(icon.CenterX(), icon.CenterY());
        session_->Click(3);
        ASSERT_TRUE(WaitForPopup().has_value());
    }
};

TEST_F(TrayEndToEnd, ReleasingTheRightButtonOpensThePopupAndAChoiceStartsItsProgram) {
    session_->StartTray();
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    const auto icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value()) << "the icon never reached the tray";
    session_->Screenshot("tray");

    session_->MoveMouse(icon->CenterX(), icon->CenterY());
    session_->PressButton(3);
    std::this_thread::sleep_for(300ms);  // what a press would have shown by now
    EXPECT_FALSE(Popup().has_value()) << "the press alone opened the popup";
    session_->ReleaseButton(3);
    const auto popup = WaitForPopup();
    ASSERT_TRUE(popup.has_value()) << "the release opened no popup";
    session_->Screenshot("popup");
    // Three entries, a separator and three fixed items stand taller than the three alone.
    EXPECT_GT(popup->height, 6 * 16);

    session_->Keys({"Down", "Down", "Return"});  // the second entry
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Marker("second")); }));
    std::ifstream marker(Marker("second"));
    std::string arguments;
    std::getline(marker, arguments);
    EXPECT_EQ(arguments, "two");
    EXPECT_FALSE(fs::exists(Marker("first")));
    EXPECT_TRUE(WaitUntil([&] { return !Popup().has_value(); }, 5s));
    EXPECT_TRUE(session_->ProgramRunning());
}

// Only the right button opens the popup: left, middle and double clicks on the icon show
// nothing.
TEST_F(TrayEndToEnd, LeftMiddleAndDoubleClicksOpenNoPopup) {
    session_->StartTray();
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    const auto icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    session_->MoveMouse(icon->CenterX(), icon->CenterY());
    const struct {
        const char* what;
        std::vector<std::string> command;
    } clicks[] = {
        {"left", {"xdotool", "click", "1"}},
        {"middle", {"xdotool", "click", "2"}},
        {"left double", {"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}},
        {"middle double", {"xdotool", "click", "--repeat", "2", "--delay", "80", "2"}},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.what);
        session_->Run(click.command);
        std::this_thread::sleep_for(500ms);  // what a click would have shown by now
        EXPECT_FALSE(Popup().has_value()) << "a popup opened";
    }
    EXPECT_TRUE(session_->ProgramRunning());
    // The right button still opens it.
    OpenPopup(*icon);
    session_->Keys({"Escape"});
    EXPECT_TRUE(WaitUntil([&] { return !Popup().has_value(); }, 5s));
}

TEST_F(TrayEndToEnd, AnEntryWhoseProgramIsMissingShowsTheWarningTitledWithThePath) {
    session_->StartTray();
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    const auto icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    OpenPopup(*icon);
    session_->Keys({"Down", "Down", "Down", "Return"});
    const auto box = session_->WaitForWindow(MissingProgram());
    ASSERT_TRUE(box.has_value()) << "no warning box titled with the path";
    session_->Screenshot("warning");
    session_->Keys({"Return"});
    EXPECT_TRUE(WaitUntil([&] { return session_->Windows(MissingProgram()).empty(); }));
    EXPECT_TRUE(session_->ProgramRunning());
    EXPECT_TRUE(session_->TrayIcon("Ostrevane").has_value());
}

// What the popup opens while no window of the program is on screen, the modal About box and a
// warning, belongs to no window: a window manager rejects a window transient for one that is
// not mapped (Qt's hidden leader window).
TEST_F(TrayEndToEnd, TheAboutBoxAndAWarningFromThePopupAreTransientForNoUnmappedWindow) {
    session_->StartWindowManager();
    session_->StartTray();
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    const auto icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::string title;
    };
    for (const Case& c : {Case{"about", {"Up", "Up", "Return"}, "About Ostrevane"},
                          Case{"warning", {"Down", "Down", "Down", "Return"}, MissingProgram()}}) {
        SCOPED_TRACE(c.what);
        OpenPopup(*icon);
        session_->Keys(c.keys);
        const auto shown = session_->WaitForWindow(c.title);
        ASSERT_TRUE(shown.has_value());
        session_->Screenshot(std::string(c.what) + "-open");
        const std::string owner = session_->TransientFor(shown->id);
        if (!owner.empty()) {
            EXPECT_NE(session_->Run({"xwininfo", "-id", owner}).find("IsViewable"),
                      std::string::npos)
                << "transient for " << owner << ", which is not mapped";
        }
        if (c.what == std::string("about")) {
            EXPECT_NE(session_->Property(shown->id, "_NET_WM_STATE").find("SKIP_TASKBAR"),
                      std::string::npos)
                << "the About box is listed in the task bar";
        }
        session_->Keys({"Return"});
        EXPECT_TRUE(WaitUntil([&] { return session_->Windows(c.title).empty(); }));
    }
    EXPECT_TRUE(session_->ProgramRunning());
}

TEST_F(TrayEndToEnd, ExitRemovesTheIconAndEndsTheProgram) {
    session_->StartTray();
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    const auto icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    OpenPopup(*icon);
    session_->Keys({"Up", "Return"});  // the last item: Exit Ostrel
    EXPECT_EQ(session_->WaitForProgramExit(), 0);
    EXPECT_FALSE(session_->TrayIcon("Ostrevane").has_value());
    session_->Screenshot("after-exit");
}

TEST_F(TrayEndToEnd, ATrayThatStartsAfterTheProgramStillGetsTheIcon) {
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    // The program is up (its first run is done) and waits for a tray.
    ASSERT_TRUE(WaitUntil([&] {
        return session_->Run({"xwininfo", "-root", "-tree"}).find("\"Ostrevane\"") !=
               std::string::npos;
    }));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(session_->ProgramRunning());
    session_->StartTray();
    const auto icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value()) << "the late tray never got the icon";
    OpenPopup(*icon);
    session_->Keys({"Down", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(Marker("first")); }));

    // A tray that restarts (a panel that crashed and came back) docks the icon again.
    session_->StopTray();
    ASSERT_TRUE(WaitUntil([&] { return !session_->TrayPanel().has_value(); }, 5s));
    session_->StartTray();
    EXPECT_TRUE(WaitUntil([&] { return session_->TrayIcon("Ostrevane").has_value(); }, 4s))
        << "the restarted tray never got the icon back";
}

TEST_F(TrayEndToEnd, EndingTheSessionTakesTheIconAway) {
    session_->StartTray();
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    ASSERT_TRUE(WaitForIcon().has_value());
    session_->SignalProgram(SIGTERM);
    EXPECT_EQ(session_->WaitForProgramExit(), 0);
    EXPECT_FALSE(session_->TrayIcon("Ostrevane").has_value());
}

}  // namespace
}  // namespace ostrevane::e2e
