/*
 * Checks that copying the program's shortcut into the start-up shortcut, both named by virtual
 * C:\WINDOWS paths, ends up as a freedesktop autostart entry. The fixture points the XDG variables
 * into a temporary folder, so the tests can plant desktop entries in chosen data folders, run
 * FileCopy and read back what was written. The environment and the working folder belong to the
 * whole process, so each change to them has to be undone before the next test.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/qt/system/qt_windows_folder.h"
#include "runtime/runtime_error.h"
#include "support/error_number.h"

namespace ostrevane {
namespace {

// The shortcut paths the first-run set-up asks for, in the folder this layer reports.
const std::string kSource = std::string("C:\\WINDOWS\\") + kProgramShortcut;
const std::string kTarget = std::string("C:\\WINDOWS\\") + kStartUpShortcut;

// A home of its own: the freedesktop folders point into a temporary folder.
class QtWindowsFolderTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body. An invalid QTemporaryDir has an empty path,
        // which would make Path("config") the absolute "/config".
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", Path("data-home").toUtf8());
        qputenv("XDG_DATA_DIRS", (Path("system-a") + ":" + Path("system-b")).toUtf8());
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
    }
    void TearDown() override {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME"})
            qunsetenv(name);
    }
    QString Path(const QString& relative) const { return home.path() + "/" + relative; }
    void Install(const QString& dataFolder, const QByteArray& contents) const {
        // mkpath also succeeds when the folder exists, and WriteOnly truncates, so a repeated call
        // replaces the entry.
        QDir().mkpath(Path(dataFolder + "/applications"));
        QFile file(Path(dataFolder + "/applications/ostrevane.desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QByteArray Autostart() const {
        QFile file(Path("config/autostart/Ostrevane.desktop"));
        // The marker keeps an absent file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QByteArray HomeAutostart(const QString& home) {
        QFile file(home + "/.config/autostart/Ostrevane.desktop");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir home;
    QtWindowsFolder folder;
};

TEST_F(QtWindowsFolderTest, TheWindowsFolderIsVirtual) {
    char buffer[255] = {};
    // 10 counts the characters of C:\WINDOWS without the closing NUL; the 11 below includes it.
    EXPECT_EQ(folder.GetWindowsDirectoryA(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    EXPECT_EQ(folder.GetWindowsDirectoryA(buffer, 5), 11u) << "too small: the size needed";
}

TEST_F(QtWindowsFolderTest, CopyingTheShortcutIntoStartUpMakesTheProgramStartAtLogin) {
    Install("system-b", "[Desktop Entry]\nName=from b\n");
    // Only system-b holds an entry, so the search has to get past data-home and system-a.
    EXPECT_EQ(ErrorNumberOf([&] { folder.FileCopy(kSource, kTarget); }), 0);
    EXPECT_EQ(Autostart(), "[Desktop Entry]\nName=from b\n");

    // The user's own entry comes first, and a second copy replaces the first.
    Install("data-home", "[Desktop Entry]\nName=mine\n");
    Install("system-a", "[Desktop Entry]\nName=from a\n");
    EXPECT_EQ(ErrorNumberOf([&] { folder.FileCopy(kSource, kTarget); }), 0);
    EXPECT_EQ(Autostart(), "[Desktop Entry]\nName=mine\n");
}

// A relative XDG variable is ignored, as the XDG rules say: nothing is read from or written
// under the working folder, and the defaults below HOME count instead.
TEST_F(QtWindowsFolderTest, RelativeXdgFoldersAreIgnored) {
    // Hides the fixture's home in this test; Path still builds on the fixture's folder.
    const QString home = Path("home");
    const QString work = Path("work");
    ASSERT_TRUE(QDir().mkpath(work));
    const QString previousFolder = QDir::currentPath();
    const QByteArray previousHome = qgetenv("HOME");
    ASSERT_TRUE(QDir::setCurrent(work));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", "config");
    qputenv("XDG_DATA_HOME", "data");
    qputenv("XDG_DATA_DIRS", ("relative-dir:" + Path("system-a")).toUtf8());

    // Decoys: from the working folder, "data" and "relative-dir" would lead exactly here, so a
    // relative path that was followed would show in the copied name.
    Install("work/data", "[Desktop Entry]\nName=relative data home\n");
    Install("work/relative-dir", "[Desktop Entry]\nName=relative data dir\n");
    Install("system-a", "[Desktop Entry]\nName=from a\n");
    const int copied = ErrorNumberOf([&] { folder.FileCopy(kSource, kTarget); });
    const QByteArray first = HomeAutostart(home);
    // The default data home outranks system-a, so the second copy must change the entry.
    Install("home/.local/share", "[Desktop Entry]\nName=default data home\n");
    const int copiedAgain = ErrorNumberOf([&] { folder.FileCopy(kSource, kTarget); });

    // Put back before the checks, which is why the results above are kept in variables.
    QDir::setCurrent(previousFolder);
    qputenv("HOME", previousHome);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(copiedAgain, 0);
    EXPECT_EQ(first, "[Desktop Entry]\nName=from a\n");
    EXPECT_EQ(HomeAutostart(home), "[Desktop Entry]\nName=default data home\n");
    EXPECT_FALSE(QFileInfo::exists(work + "/config")) << "written below the working folder";
}

TEST_F(QtWindowsFolderTest, AProgramNeverInstalledHasNoShortcutToCopy) {
    EXPECT_EQ(ErrorNumberOf([&] { folder.FileCopy(kSource, kTarget); }), kFileNotFound);
    EXPECT_EQ(Autostart(), "<missing>");
    // With an entry installed, only the unknown source path can cause the error.
    Install("system-a", "x");
    EXPECT_EQ(ErrorNumberOf([&] { folder.FileCopy("C:\\WINDOWS\\elsewhere.lnk", kTarget); }),
              kFileNotFound);
}

}  // namespace
}  // namespace ostrevane
