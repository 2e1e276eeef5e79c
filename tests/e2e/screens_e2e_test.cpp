#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "e2e/e2e_fixture.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The splash's client area, 7305 x 3720 twips at 96 dots per inch.
constexpr int kSplashWidth = 487;
constexpr int kSplashHeight = 248;

// The real program on a private X server with an XEmbed tray: its splash at start, the hand-over
// to the tray, and the About box with System Information.
class ScreensEndToEnd : public EndToEndTest {
protected:
    ScreensEndToEnd() {
        fs::create_directories(ToolFolder());
        // One entry, so that the first run's set-up does not come into these tests.
        WriteList(Record("Shell", "/bin/true", 0));
    }

    fs::path ToolFolder() const { return session_->Root() / "tools"; }
    fs::path ToolMarker() const { return session_->Root() / "information-tool.ran"; }
    // A stand-in for the system's information tool, the first one the program looks for.
    void InstallInformationTool() const {
        const fs::path tool = ToolFolder() / "kinfocenter";
        std::ofstream(tool) << "#!/bin/sh\necho ran > \"" << ToolMarker().string() << "\"\n";
        chmod(tool.c_str(), 0755);
    }
    // PATH holds only the tool folder, so no information tool of the machine is found.
    void StartProgram() const {
        session_->StartProgram(OSTREVANE_EXECUTABLE, {{"PATH", ToolFolder().string()}});
    }

    std::optional<WindowInfo> Splash() const {
        for (const WindowInfo& window : session_->Windows("Ostrevane")) {
            if (window.width == kSplashWidth && window.height == kSplashHeight) return window;
        }
        return std::nullopt;
    }
    std::optional<WindowInfo> WaitForSplash() const {
        std::optional<WindowInfo> splash;
        WaitUntil([&] { return (splash = Splash()).has_value(); }, 10s);
        return splash;
    }
    // Clicks the splash's own surface, away from its labels and picture.
    void ClickSplashSurface(const WindowInfo& splash) const {
        session_->MoveMouse(splash.x + 8, splash.y + splash.height - 8);
        session_->Click(1);
    }
    // Opens the About box from the tray's popup: the item above Exit.
    std::optional<WindowInfo> OpenAbout() const {
        const auto splash = WaitForSplash();
        if (!splash) return std::nullopt;
        ClickSplashSurface(*splash);
        const auto icon = WaitForIcon();
        if (!icon) return std::nullopt;
        session_->MoveMouse(icon->CenterX(), icon->CenterY());
        session_->Click(3);
        std::this_thread::sleep_for(300ms);
        session_->Keys({"Up", "Up", "Return"});
        return session_->WaitForWindow("About Ostrevane");
    }
    void ClickSystemInfo(const WindowInfo& about) const {
        // cmdSysInfo: 2880, 3840 twips, 1245 x 345 twips.
        session_->MoveMouse(about.x + (2880 + 1245 / 2) / 15, about.y + (3840 + 345 / 2) / 15);
        session_->Click(1);
    }
    void ClickOk(const WindowInfo& about) const {
        // cmdOK: 4245, 3840 twips, 1260 x 345 twips.
        session_->MoveMouse(about.x + (4245 + 1260 / 2) / 15, about.y + (3840 + 345 / 2) / 15);
        session_->Click(1);
    }
};

// Whether "For Windows 95/98" stands where the slide-in leaves it: the slid labels are first
// drawn when the animation has ended.
bool PlatformLineInPlace(const E2eSession& session, const WindowInfo& splash) {
    // lblPlatform ends at 4110, 2040 twips; its text is dark on the grey background.
    const std::string darkest =
        session.Run({"import", "-window", splash.id, "-crop", "190x24+276+136", "+repage",
                     "-colorspace", "Gray", "-format", "%[fx:minima]", "info:"});
    return !darkest.empty() && std::stod(darkest) < 0.3;
}

TEST_F(ScreensEndToEnd, TheSplashComesFirstAndHandsOverThreeSecondsAfterItsAnimation) {
    session_->StartTray();
    const auto started = Clock::now();
    StartProgram();
    const auto splash = WaitForSplash();
    ASSERT_TRUE(splash.has_value()) << "no splash on screen";
    RecordProperty("splash_after_ms", static_cast<int>((Clock::now() - started) / 1ms));
    EXPECT_EQ(splash->x, 1065 / 15);
    EXPECT_EQ(splash->y, 1740 / 15);
    EXPECT_FALSE(session_->TrayIcon("Ostrevane").has_value()) << "the tray came before the splash";

    // The animation ends after the last look that did not show the slid labels.
    auto lookedBefore = Clock::now();
    auto looking = lookedBefore;
    ASSERT_TRUE(WaitUntil(
        [&] {
            lookedBefore = looking;
            looking = Clock::now();
            return PlatformLineInPlace(*session_, *splash);
        },
        5s))
        << "the slide-in never ended";
    const auto animationEndedAfter = lookedBefore;
    session_->Screenshot("splash");
    EXPECT_TRUE(Splash().has_value());
    EXPECT_FALSE(session_->TrayIcon("Ostrevane").has_value());

    ASSERT_TRUE(WaitUntil([&] { return !Splash().has_value(); }, 6s)) << "no hand-over";
    const auto handedOverBefore = Clock::now();
    // The timer counts 3000 ms from the animation's end and never fires early.
    EXPECT_GE(handedOverBefore - animationEndedAfter, 3000ms);
    EXPECT_LE(handedOverBefore - animationEndedAfter, 4500ms);
    EXPECT_TRUE(WaitForIcon().has_value()) << "the icon never reached the tray";
    session_->Screenshot("handed-over");
}

TEST_F(ScreensEndToEnd, AClickOnTheSplashHandsOverAtOnce) {
    session_->StartTray();
    StartProgram();
    const auto splash = WaitForSplash();
    ASSERT_TRUE(splash.has_value());
    std::this_thread::sleep_for(600ms);  // the animation has ended

    const auto clicked = Clock::now();
    ClickSplashSurface(*splash);
    ASSERT_TRUE(WaitForIcon(5s).has_value());
    EXPECT_LT(Clock::now() - clicked, 2s);  // well before the timer's 3 s
    EXPECT_TRUE(WaitUntil([&] { return !Splash().has_value(); }, 2s));
    EXPECT_TRUE(session_->ProgramRunning());
}

TEST_F(ScreensEndToEnd, SystemInfoStartsTheInformationToolAndTheBoxStaysOpen) {
    InstallInformationTool();
    session_->StartTray();
    StartProgram();
    const auto about = OpenAbout();
    ASSERT_TRUE(about.has_value()) << "About Ostrel opened no window titled About Ostrevane";
    session_->Screenshot("about");

    ClickSystemInfo(*about);
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(ToolMarker()); })) << "the tool did not start";
    EXPECT_TRUE(session_->WaitForWindow("About Ostrevane", 1s).has_value());

    ClickOk(*about);
    EXPECT_TRUE(WaitUntil([&] { return session_->Windows("About Ostrevane").empty(); }));
    EXPECT_TRUE(session_->ProgramRunning());
}

TEST_F(ScreensEndToEnd, WithoutAnInformationToolSystemInfoSaysItIsUnavailable) {
    session_->StartTray();
    StartProgram();
    const auto about = OpenAbout();
    ASSERT_TRUE(about.has_value());
    const auto before = session_->Windows("Ostrevane");

    ClickSystemInfo(*about);
    // The message box carries the program's title; it is the one new window of that name.
    std::optional<WindowInfo> message;
    WaitUntil([&] {
        for (const WindowInfo& window : session_->Windows("Ostrevane")) {
            bool known = false;
            for (const WindowInfo& old : before) known = known || old.id == window.id;
            if (!known) message = window;
        }
        return message.has_value();
    });
    ASSERT_TRUE(message.has_value()) << "no message box";
    session_->Screenshot("unavailable");
    session_->Keys({"Return"});
    EXPECT_TRUE(WaitUntil([&] {
        for (const WindowInfo& window : session_->Windows("Ostrevane")) {
            if (window.id == message->id) return false;
        }
        return true;
    }));
    EXPECT_TRUE(session_->WaitForWindow("About Ostrevane", 1s).has_value());
    EXPECT_FALSE(fs::exists(ToolMarker()));
}

}  // namespace
}  // namespace ostrevane::e2e
