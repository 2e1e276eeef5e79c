#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "e2e/e2e_session.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

// The splash's size in pixels at 96 dpi: 7305 x 3720 twips.
constexpr int kSplashWidth = 487;
constexpr int kSplashHeight = 248;

// Every file under the folders the program writes to (its own folder, where its list lives, and
// the configuration folder), with a digest of its bytes; a folder is listed with none.
std::map<std::string, std::size_t> Snapshot(const E2eSession& session) {
    std::map<std::string, std::size_t> files;
    for (const fs::path& folder : {session.AppFolder(), session.ConfigHome()}) {
        if (!fs::exists(folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            std::size_t digest = 0;
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream read;
                read << in.rdbuf();
                digest = std::hash<std::string>{}(read.str());
            }
            files[entry.path().string()] = digest;
        }
    }
    return files;
}

// The warning box the tray form's load shows: a window of the program's that is neither in the
// tray nor the splash, which stays until the load is over.
std::optional<WindowInfo> StartUpBox(const E2eSession& session) {
    const auto panel = session.TrayPanel();
    for (const WindowInfo& window : session.Windows("Ostrevane")) {
        if (panel && window.Inside(*panel)) continue;
        if (window.width == kSplashWidth && window.height == kSplashHeight) continue;
        return window;
    }
    return std::nullopt;
}

// The session ends (SIGTERM) while the start-up warning box is open: the program leaves the
// box's loop without going on with the tray form's load, takes its icon away, writes nothing and
// exits normally.
TEST(SessionEndEndToEnd, ASignalWhileTheStartUpBoxIsOpenEndsTheProgramCleanly) {
    const struct {
        const char* name;
        void (*makeList)(const fs::path& list);
    } cases[] = {
        {"unreadable-line",
         [](const fs::path& list) {
             std::ofstream(list, std::ios::binary) << "\"True\",\"/bin/true\",0\r\n"
                                                   << "not a record\r\n"
                                                   << "\"False\",\"/bin/false\",0\r\n";
         }},
        {"folder", [](const fs::path& list) { fs::create_directory(list); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E2eSession session(std::string("session-end-") + c.name, OSTREVANE_E2E_ARTEFACTS);
        c.makeList(session.AppFolder() / "Progams.lst");
        session.StartTray();
        session.StartProgram(OSTREVANE_EXECUTABLE);

        std::optional<WindowInfo> box;
        ASSERT_TRUE(WaitUntil([&] { return (box = StartUpBox(session)).has_value(); }, 15s))
            << "no start-up warning box";
        ASSERT_TRUE(session.TrayIcon("Ostrevane").has_value()) << "the icon comes before the box";
        session.Screenshot("box");
        const auto before = Snapshot(session);

        session.SignalProgram(SIGTERM);
        EXPECT_EQ(session.WaitForProgramExit(), 0);
        EXPECT_FALSE(session.TrayIcon("Ostrevane").has_value());
        EXPECT_EQ(Snapshot(session), before) << "something was written after the signal";
        session.Screenshot("after");
    }
}

// The About box runs its own loop inside the popup's: the session ending there ends the program
// as cleanly.
TEST(SessionEndEndToEnd, ASignalWhileTheAboutBoxIsOpenEndsTheProgramCleanly) {
    E2eSession session("session-end-about", OSTREVANE_E2E_ARTEFACTS);
    std::ofstream(session.AppFolder() / "Progams.lst", std::ios::binary)
        << "\"True\",\"/bin/true\",0\r\n";
    session.StartTray();
    session.StartProgram(OSTREVANE_EXECUTABLE);
    std::optional<WindowInfo> icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = session.TrayIcon("Ostrevane")).has_value(); }, 15s));
    session.MoveMouse(icon->CenterX(), icon->CenterY());
    session.Click(3);
    std::this_thread::sleep_for(300ms);
    session.Keys({"Up", "Up", "Return"});  // About Ostrel, above Exit
    ASSERT_TRUE(session.WaitForWindow("About Ostrevane").has_value());
    const auto before = Snapshot(session);

    session.SignalProgram(SIGTERM);
    EXPECT_EQ(session.WaitForProgramExit(), 0);
    EXPECT_FALSE(session.TrayIcon("Ostrevane").has_value());
    EXPECT_EQ(Snapshot(session), before);
}

}  // namespace
}  // namespace ostrevane::e2e
