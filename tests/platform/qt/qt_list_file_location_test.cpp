#include <gtest/gtest.h>

#include <pwd.h>

#include <filesystem>
#include <fstream>

#include "platform/qt/child_process.h"
#include "platform/qt/core/qt_list_file_location.h"
#include "platform/qt/core/qt_xdg_folders.h"

namespace ostrevane {
namespace {

namespace fs = std::filesystem;

// Each case runs in a child with its own environment, as a user who cannot write in folders
// that are not meant for them (root could write anywhere).
TEST(ListFileLocation, InstalledProgramsUseTheConfigFolderOthersTheirOwnWhenWritable) {
    TempFolder scratch;
    const auto makeFolder = [&](const std::string& relative, bool writable) {
        const fs::path folder = scratch.Path() / relative;
        fs::create_directories(folder);
        // Read-only even for its owner, for an ordinary user running the tests.
        const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec |
                              fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(folder, writable ? fs::perms::all : readOnly);
        return folder.string();
    };
    const auto installMenuEntry = [&](const std::string& prefix) {
        fs::create_directories(scratch.Path() / prefix / "share/applications");
        std::ofstream(scratch.Path() / prefix / "share/applications/ostrevane.desktop")
            << "[Desktop Entry]\n";
    };
    fs::permissions(scratch.Path(), fs::perms::all);
    makeFolder("home", true);
    const std::string build = makeFolder("build/src", true);
    const std::string portable = makeFolder("portable", false);
    const std::string toolsBin = makeFolder("tools/bin", true);  // no menu entry beside it
    const std::string systemBin = makeFolder("usr/bin", false);
    installMenuEntry("usr");
    const std::string userBin = makeFolder("home/.local/bin", true);
    installMenuEntry("home/.local");

    const std::string defaultConfig = scratch / "home/.config/ostrevane/Progams.lst";
    struct Case {
        const char* what;
        std::string appFolder;
        const char* configHome;  // nullptr: unset; a leading "/" is made absolute in scratch
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a build folder", build, nullptr, build + "/Progams.lst"},
        {"a portable copy it may write in", toolsBin, "/cfg", toolsBin + "/Progams.lst"},
        {"a portable copy it may not write in", portable, nullptr, defaultConfig},
        {"read-only, XDG_CONFIG_HOME set", portable, "/cfg", scratch / "cfg/ostrevane/Progams.lst"},
        {"read-only, XDG_CONFIG_HOME relative", portable, "relative-cfg", defaultConfig},
        {"read-only, XDG_CONFIG_HOME empty", portable, "", defaultConfig},
        {"installed in /usr", systemBin, nullptr, defaultConfig},
        {"installed in a writable ~/.local", userBin, nullptr, defaultConfig},
        {"installed, XDG_CONFIG_HOME set", userBin, "/cfg", scratch / "cfg/ostrevane/Progams.lst"},
        {"installed, XDG_CONFIG_HOME relative", userBin, "relative-cfg", defaultConfig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = RunInChild([&] {
            if (!BecomeUnprivileged()) return std::string("cannot drop privileges");
            if (chdir(scratch.Path().c_str()) != 0) return std::string("no working folder");
            setenv("HOME", (scratch / "home").c_str(), 1);
            if (c.configHome == nullptr) {
                unsetenv("XDG_CONFIG_HOME");
            } else if (c.configHome[0] == '/') {
                setenv("XDG_CONFIG_HOME", (scratch.Path().string() + c.configHome).c_str(), 1);
            } else {
                setenv("XDG_CONFIG_HOME", c.configHome, 1);
            }
            return ListFilePath(c.appFolder);
        });
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(fs::is_empty(c.appFolder)) << "the probe file is gone again";
    }
    EXPECT_FALSE(fs::exists(scratch / "relative-cfg")) << "made below the working folder";
    // Where the list will live is worked out without writing anything: a start that goes no
    // further (no display) leaves no trace.
    EXPECT_FALSE(fs::exists(scratch / "home/.config")) << "made before it was needed";
}

// su, cron and ssh with some settings start programs with HOME unset; a HOME that is no absolute
// path is no better. The folders are then below the home the password database gives the user,
// never below "/" or the working folder.
TEST(ListFileLocation, WithoutAnAbsoluteHomeTheFoldersAreBelowTheUsersHomeOfRecord) {
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    const std::string home = fs::path(user->pw_dir).lexically_normal().string();
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative-home", "."}) {
        SCOPED_TRACE(value ? value : "unset");
        const std::string got = RunInChild([&] {
            if (value) {
                setenv("HOME", value, 1);
            } else {
                unsetenv("HOME");
            }
            for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) unsetenv(name);
            const XdgFolders folders = CurrentXdgFolders();
            return folders.configHome.toStdString() + " " + folders.dataHome.toStdString();
        });
        EXPECT_EQ(got, home + "/.config " + home + "/.local/share");
    }
}

}  // namespace
}  // namespace ostrevane
