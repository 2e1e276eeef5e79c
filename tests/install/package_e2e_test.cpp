#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "e2e/e2e_session.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : "<missing " + file.string() + ">";
}

// The Debian package unpacked into a temporary root, its program started from there on a
// private X server with an XEmbed tray, as an installed program in the user's session.
TEST(PackageEndToEnd, TheUnpackedProgramStartsWithTheTrayAndKeepsItsListInTheConfigFolder) {
    E2eSession session("package", OSTREVANE_E2E_ARTEFACTS);
    const fs::path root = session.Root() / "root";
    ASSERT_EQ(session.Run({"dpkg-deb", "-x", OSTREVANE_PACKAGE, root.string()}), "");
    const fs::path program = root / "usr/bin/ostrevane";
    ASSERT_TRUE(fs::exists(program)) << "no program in the package";

    EXPECT_EQ(session.Run({program.string(), "--version"}), "Ostrevane " OSTREVANE_VERSION "\n");

    session.StartTray();
    // The packaged desktop entry is found where the desktop looks for installed ones.
    session.StartProgramInPlace(program, {{"XDG_DATA_DIRS", (root / "usr/share").string()}});
    std::optional<WindowInfo> icon;
    WaitUntil([&] { return (icon = session.TrayIcon("Ostrevane")).has_value(); }, 15s);
    ASSERT_TRUE(icon.has_value()) << "the icon never reached the tray";
    session.Screenshot("tray");

    // The first run wrote the sample entry into the user's folder, not beside the program, and
    // registered the program to start at login.
    const fs::path list = session.ConfigHome() / "ostrevane/Progams.lst";
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(list); })) << list;
    EXPECT_EQ(Contents(list), "\"SampleProg\",\"path\",0\r\n");
    EXPECT_FALSE(fs::exists(root / "usr/bin/Progams.lst"));
    EXPECT_EQ(Contents(session.ConfigHome() / "autostart/Ostrevane.desktop"),
              Contents(root / "usr/share/applications/ostrevane.desktop"));

    session.SignalProgram(SIGTERM);
    EXPECT_EQ(session.WaitForProgramExit(), 0);
}

}  // namespace
}  // namespace ostrevane::e2e
