// Window styles applied by QtShell on a private X server with a window manager (Openbox): the
// test process is the launcher, on Qt's xcb platform, with a window of its own that has the focus
// when each program starts. The started program is a small X program of the tests' own.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_session.h"
#include "e2e/window_state.h"
#include "platform/qt/system/qt_shell.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

// Set by main to a session it owns, before the tests run; the helpers below rely on it being
// non-null.
E2eSession* session = nullptr;

// Waits for `condition` while the launcher's events are handled (the styler runs on them).
bool WaitWithEvents(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = 10s) {
    // Events are handled and the condition tested before the clock is read, so even a zero timeout
    // gives one full try.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

// Base 0 lets the prefix decide: "0x1f" and "31" both give 31. Text without a number makes
// std::stoul throw, so the tests assert that a window was found before they come here.
unsigned long WindowNumber(const std::string& text) { return std::stoul(text, nullptr, 0); }

// Reads the number after the '#' in the property's text, so "# 0x1f" gives 31. Without a '#' the
// result is 0, which the waiting loops take as not yet the window they want.
unsigned long ActiveWindow() {
    const std::string text = session->Property("", "_NET_ACTIVE_WINDOW");
    const std::size_t hash = text.find('#');
    return hash == std::string::npos ? 0 : WindowNumber(text.substr(hash + 1));
}

WindowState StateOf(const std::string& window) { return StateOf(*session, window); }
std::string Describe(const std::string& window) {
    const WindowState state = StateOf(window);
    return "WM_STATE " + state.wmState + ", " + state.netWmState;
}

class WindowStyleTest : public ::testing::Test {
protected:
    // The launcher must hold the focus before a program starts, or a later check that it kept the
    // focus would prove nothing. A failed assertion here skips the test's body.
    void SetUp() override {
        launcher_.setWindowTitle("Launcher");
        launcher_.resize(300, 200);
        launcher_.show();
        ASSERT_TRUE(GiveTheLauncherTheFocus());
    }
    void TearDown() override {
        // A negative number signals the process group of that number, so a child the program
        // forked can be ended along with it.
        for (std::uint32_t task : started_) kill(-static_cast<pid_t>(task), SIGKILL);
    }

    // As the user would, through the window manager: a program's own request may be refused
    // while the window manager is still busy with the window's first showing.
    bool GiveTheLauncherTheFocus() {
        return WaitWithEvents([&] {
            if (ActiveWindow() == LauncherWindow()) return true;
            session->Run({"xdotool", "windowactivate", std::to_string(LauncherWindow())});
            return ActiveWindow() == LauncherWindow();
        });
    }
    unsigned long LauncherWindow() const { return static_cast<unsigned long>(launcher_.winId()); }

    std::uint32_t Start(const std::string& title, std::int16_t windowStyle,
                        const std::string& options = "", QtShell* shell = nullptr) {
        // `options` is appended straight to the title, so it has to begin with a space: "Forked"
        // and " --fork" make "Forked --fork".
        const std::uint32_t task =
            (shell != nullptr ? *shell : shell_)
                .Shell(std::string(OSTREVANE_X_TEST_WINDOW) + " " + title + options, windowStyle);
        started_.push_back(task);
        return task;
    }
    // The window titled `title`, once the window manager manages it.
    std::string WaitForWindow(const std::string& title) {
        // A matching title is not enough: the window counts once its WM_STATE can be read. After
        // 10 s without one the result is an empty string, which callers must check before using
        // it.
        std::string window;
        WaitWithEvents([&] {
            const auto windows = session->ClientWindows(title);
            if (!windows.empty() && !StateOf(windows.front()).wmState.empty()) {
                window = windows.front();
            }
            return !window.empty();
        });
        return window;
    }
    // Waits until `holds` is true of the window's state and then for a moment more: a request the
    // window manager handles late would still change it.
    bool Settles(const std::string& window, const std::function<bool(const WindowState&)>& holds) {
        if (!WaitWithEvents([&] { return holds(StateOf(window)); }, 5s)) return false;
        // This condition never holds, so the call is a 300 ms pause in which events are still
        // handled and the styler can still act.
        WaitWithEvents([] { return false; }, 300ms);
        return holds(StateOf(window));
    }
    bool FocusSettlesOn(unsigned long window) {
        if (!WaitWithEvents([&] { return ActiveWindow() == window; }, 5s)) return false;
        WaitWithEvents([] { return false; }, 300ms);
        return ActiveWindow() == window;
    }

    QWidget launcher_;
    QtShell shell_;
    std::vector<std::uint32_t> started_;
};

TEST_F(WindowStyleTest, EachStyleGivesTheFirstWindowItsStateAndKeepsOrHandsOverTheFocus) {
    struct Case {
        std::int16_t windowStyle;
        bool (WindowState::*state)() const;
        bool launcherKeepsTheFocus;
    };
    const Case cases[] = {
        {0, &WindowState::IconicBothWays, true},  {1, &WindowState::NormalBothWays, false},
        {2, &WindowState::IconicBothWays, false}, {3, &WindowState::MaximizedBothWays, false},
        {4, &WindowState::NormalBothWays, true},  {6, &WindowState::IconicBothWays, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("window style " + std::to_string(c.windowStyle));
        // Taken back for each row, because a row such as style 1 leaves the focus on the program's
        // window.
        ASSERT_TRUE(GiveTheLauncherTheFocus());
        const std::string title = "Style" + std::to_string(c.windowStyle);
        Start(title, c.windowStyle);
        const std::string window = WaitForWindow(title);
        ASSERT_FALSE(window.empty()) << "the program's window never came";
        EXPECT_TRUE(Settles(window, [&](const WindowState& s) { return (s.*c.state)(); }))
            << Describe(window);
        // Styles 0, 4 and 6 must leave the focus with the launcher; 1 and 3 must hand it to the
        // new window. Style 2 enters neither branch, so where the focus goes after it is not
        // checked.
        if (c.launcherKeepsTheFocus) {
            EXPECT_TRUE(FocusSettlesOn(LauncherWindow()));
        } else if (c.windowStyle == 1 || c.windowStyle == 3) {
            EXPECT_TRUE(FocusSettlesOn(WindowNumber(window)));
        }
        EXPECT_TRUE(WaitWithEvents([&] { return shell_.PendingWindowStyles() == 0; }));
    }
}

TEST_F(WindowStyleTest, AWindowMappedByAChildOfTheProgramIsStyled) {
    // Minimized is asked for because a window nobody styles comes up normal; an iconic one shows
    // that the styler found it.
    Start("Forked", 2, " --fork");
    const std::string window = WaitForWindow("Forked");
    ASSERT_FALSE(window.empty()) << "the program's window never came";
    EXPECT_TRUE(Settles(window, [](const WindowState& s) { return s.IconicBothWays(); }))
        << Describe(window);
}

TEST_F(WindowStyleTest, AWindowWithoutItsProcessIdIsFoundThroughItsClient) {
    Start("NoPid", 3, " --no-pid");
    const std::string window = WaitForWindow("NoPid");
    ASSERT_FALSE(window.empty()) << "the program's window never came";
    EXPECT_TRUE(Settles(window, [](const WindowState& s) { return s.MaximizedBothWays(); }))
        << Describe(window);
}

// Under load a program can map its window before the launcher's watch has begun.
TEST_F(WindowStyleTest, AWindowMappedBeforeTheWatchBeganIsStyled) {
    // The shell asks for a normal window and the second watch for a minimized one, so the iconic
    // state tells the two apart. The second styler starts when the window is already there and
    // cannot count on seeing it being mapped.
    const std::uint32_t task = Start("Early", vbNormalFocus);
    const std::string window = WaitForWindow("Early");
    ASSERT_FALSE(window.empty()) << "the program's window never came";
    X11WindowStyler styler;
    styler.Watch(static_cast<pid_t>(task), vbMinimizedFocus);
    EXPECT_TRUE(Settles(window, [](const WindowState& s) { return s.IconicBothWays(); }))
        << Describe(window);
    EXPECT_EQ(styler.PendingWatches(), 0u);
}

TEST_F(WindowStyleTest, OnlyTheFirstWindowIsStyled) {
    Start("Twice", 2, " --second-after 300");
    // Both windows are awaited before either is checked, so the styler has had its chance to touch
    // the second one too.
    const std::string first = WaitForWindow("Twice");
    const std::string second = WaitForWindow("Twice 2");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(Settles(first, [](const WindowState& s) { return s.IconicBothWays(); }))
        << Describe(first);
    EXPECT_TRUE(Settles(second, [](const WindowState& s) { return s.NormalBothWays(); }))
        << Describe(second);
}

// Open sockets of this process: the styler's connection to the X server is one while it watches.
std::size_t OpenSockets() {
    // Counts the entries of /proc/self/fd whose link starts like "socket:[123]". A link that
    // cannot be read is skipped through the error code instead of throwing.
    std::size_t sockets = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target.string().rfind("socket:", 0) == 0) ++sockets;
    }
    return sockets;
}

TEST_F(WindowStyleTest, AProgramThatMapsNoWindowInTimeIsLeftAloneAndTheWatchEnds) {
    // The times depend on each other: the watch gives up after 500 ms, its connection must be seen
    // within 400 ms while it still runs, and the window is asked for at 1500, well after the end.
    QtShell shell(500ms);
    const std::size_t socketsBefore = OpenSockets();
    Start("Late", 2, " --map-after 1500", &shell);
    EXPECT_EQ(shell.PendingWindowStyles(), 1u);
    EXPECT_TRUE(WaitWithEvents([&] { return OpenSockets() > socketsBefore; }, 400ms))
        << "the watch never connected to the X server";
    ASSERT_TRUE(WaitWithEvents([&] { return shell.PendingWindowStyles() == 0; }, 2s));
    EXPECT_EQ(OpenSockets(), socketsBefore) << "the watch left its connection open";

    const std::string window = WaitForWindow("Late");
    ASSERT_FALSE(window.empty()) << "the program's window never came";
    EXPECT_TRUE(Settles(window, [](const WindowState& s) { return s.NormalBothWays(); }))
        << Describe(window);
}

TEST_F(WindowStyleTest, EveryProgramOfALaunchStormGetsItsStyle) {
    constexpr int kPrograms = 20;
    for (int i = 0; i < kPrograms; ++i) {
        Start("Storm" + std::to_string(i), i % 2 == 0 ? 2 : 3);
        // A plain sleep handles no Qt events, so launches can overlap with watches that are still
        // waiting to be served.
        std::this_thread::sleep_for(40ms);
    }
    ASSERT_TRUE(WaitWithEvents([&] { return shell_.PendingWindowStyles() == 0; }, 30s))
        << shell_.PendingWindowStyles() << " programs still wait for their style";
    std::vector<std::string> windows;
    for (int i = 0; i < kPrograms; ++i) {
        const auto found = session->ClientWindows("Storm" + std::to_string(i));
        // Stopping at a missing or doubled window keeps windows[i] the window of program i for the
        // checks below.
        ASSERT_EQ(found.size(), 1u) << "program " << i;
        windows.push_back(found.front());
    }
    const auto styled = [&](int i) {
        const WindowState state = StateOf(windows[i]);
        return i % 2 == 0 ? state.IconicBothWays() : state.MaximizedBothWays();
    };
    // The result is not needed: the last loop reads each state again and names the programs that
    // failed.
    WaitWithEvents([&] {
        for (int i = 0; i < kPrograms; ++i) {
            if (!styled(i)) return false;
        }
        return true;
    });
    for (int i = 0; i < kPrograms; ++i) EXPECT_TRUE(styled(i)) << "program " << i;
}

}  // namespace
}  // namespace ostrevane::e2e

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    ostrevane::e2e::E2eSession session("window-style", OSTREVANE_E2E_ARTEFACTS);
    session.StartWindowManager();
    ostrevane::e2e::session = &session;
    // Qt reads both variables when the QApplication is constructed, so they have to be set before
    // the block below.
    setenv("DISPLAY", session.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        // The block ends the application, and its connection to the X server, before the session
        // is destroyed.
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        result = RUN_ALL_TESTS();
    }
    return result;
}
