/*
 * Checks which path ListFilePath picks for the program list: beside the program where that folder
 * can be written, otherwise in the user's configuration folder. The second test changes user and
 * environment inside RunInChild, so neither change reaches the test process, and only the
 * resulting text comes back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "platform/qt/list_file_location.h"

namespace ostrevane {
namespace {

namespace fs = std::filesystem;

TEST(ListFileLocation, BesideTheProgramWhenItMayWriteThere) {
    TempFolder app;
    EXPECT_EQ(ListFilePath(app.Path().string()), app / "Progams.lst");
    EXPECT_TRUE(fs::is_empty(app.Path())) << "the probe file is gone again";
}

// Each case runs in a child with its own environment, as a user who cannot write in the
// program's folder (root could write anywhere).
TEST(ListFileLocation, InTheUsersConfigFolderWhenTheProgramsFolderIsReadOnly) {
    TempFolder scratch;
    fs::permissions(scratch.Path(), fs::perms::all);  // the unprivileged child writes here
    const std::string app = scratch / "app";
    fs::create_directory(app);
    // Mode 0705 replaces the default: a child running as nobody counts among the others, who may
    // read and enter the folder but not write.
    fs::permissions(app, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);

    struct Case {
        const char* what;
        const char* configHome;  // nullptr: unset
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"XDG_CONFIG_HOME set", "/cfg", scratch / "cfg/ostrevane/Progams.lst"},
        {"XDG_CONFIG_HOME unset", nullptr, scratch / "home/.config/ostrevane/Progams.lst"},
        {"XDG_CONFIG_HOME not absolute", "relative",
         scratch / "home/.config/ostrevane/Progams.lst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = RunInChild([&] {
            if (!BecomeUnprivileged()) return std::string("cannot drop privileges");
            // In a child that began as root this call fails, as nobody does not own the folder;
            // the mode set above already keeps it out.
            chmod(app.c_str(), 0555);  // for an ordinary user running the tests
            setenv("HOME", (scratch / "home").c_str(), 1);
            if (c.configHome == nullptr) {
                unsetenv("XDG_CONFIG_HOME");
            } else if (c.configHome[0] == '/') {
                // "/cfg" is only the tail: the variable becomes the scratch folder's path followed
                // by /cfg, which is absolute.
                setenv("XDG_CONFIG_HOME", (scratch.Path().string() + c.configHome).c_str(), 1);
            } else {
                setenv("XDG_CONFIG_HOME", c.configHome, 1);
            }
            const std::string path = ListFilePath(app);
            // Nothing in this test makes the cfg or home folders, so the parent exists only if
            // ListFilePath created it.
            if (!fs::is_directory(fs::path(path).parent_path())) return "no folder for " + path;
            return path;
        });
        EXPECT_EQ(got, c.expected);
    }
    // No case may leave a probe file or a list behind in the program's folder.
    EXPECT_TRUE(fs::is_empty(app));
}

}  // namespace
}  // namespace ostrevane
