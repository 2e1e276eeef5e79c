#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <thread>

#include "e2e/e2e_session.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

// A list file that is a FIFO with no writer: opening it the ordinary way would wait for a
// writer for ever, before the program could answer any event, even SIGTERM.
TEST(ListFileEndToEnd, AFifoListStartsTheTrayWithOneBoxNamingItAndTheSessionEndCloses) {
    E2eSession session("list-file-fifo", OSTREVANE_E2E_ARTEFACTS);
    const fs::path list = session.AppFolder() / "Progams.lst";
    ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
    session.StartTray();
    session.StartProgram(OSTREVANE_EXECUTABLE);

    std::optional<WindowInfo> icon;
    EXPECT_TRUE(WaitUntil([&] { return (icon = session.TrayIcon("Ostrevane")).has_value(); }, 15s))
        << "the icon never reached the tray";
    // The warning box is a window of the program's outside the tray, as the splash is; the box
    // is the one whose text, copied as a user would (a click into it, then Ctrl+C), is a warning.
    std::string text;
    const bool boxFound = WaitUntil(
        [&] {
            const auto panel = session.TrayPanel();
            for (const WindowInfo& window : session.Windows("Ostrevane")) {
                if (panel && window.Inside(*panel)) continue;
                session.MoveMouse(window.x + 8, window.y + 8);
                session.Click(1);
                session.Keys({"ctrl+c"});
                text = session.Run({OSTREVANE_CLIPBOARD_TEXT});
                if (text.find("Cannot read") != std::string::npos) return true;
            }
            return false;
        },
        30s);
    session.Screenshot("box");
    EXPECT_TRUE(boxFound) << "no warning box";
    EXPECT_NE(text.find("Cannot read the program list '" + list.string() +
                        "': Is a FIFO, not a regular file"),
              std::string::npos)
        << text;

    session.Keys({"Return"});
    EXPECT_TRUE(WaitUntil([&] {
        const auto panel = session.TrayPanel();
        for (const WindowInfo& window : session.Windows("Ostrevane")) {
            if (!panel || !window.Inside(*panel)) return false;
        }
        return true;
    })) << "the box stayed open";
    EXPECT_TRUE(session.ProgramRunning());
    session.SignalProgram(SIGTERM);
    EXPECT_EQ(session.WaitForProgramExit(), 0);
    EXPECT_FALSE(session.TrayIcon("Ostrevane").has_value());
    struct stat info {};
    ASSERT_EQ(lstat(list.c_str(), &info), 0) << "the FIFO is gone";
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

}  // namespace
}  // namespace ostrevane::e2e
