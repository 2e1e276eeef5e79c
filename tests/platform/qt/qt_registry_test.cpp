/*
 * Checks the Windows-style registry calls of QtRegistry and the file lookup of QtFileLookup
 * against real files in a temporary folder. A registry test fills the folder, builds a QtRegistry
 * that searches only there, and reads the value through ReadPath, which opens the key, queries it
 * and closes it again. Files are added before the registry that should find them is built, so the
 * tests don't depend on when it looks.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/qt/system/qt_file_lookup.h"
#include "platform/qt/system/qt_registry.h"

namespace ostrevane {
namespace {

class LinuxRegistryTest : public testing::Test {
protected:
    std::string Folder() const { return dir.path().toStdString(); }
    std::string PathOf(const char* name) const { return Folder() + "/" + name; }
    void AddFile(const char* name, bool executable) {
        QFile file(dir.filePath(name));
        // A failed ASSERT returns from AddFile only, which must therefore stay void; the calling
        // test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // This replaces the whole permission set, so without ExeOwner the file can't be run,
        // whatever the umask.
        auto permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
    }

    // Each test gets its own fixture and so an empty folder, deleted with its files when the
    // fixture is destroyed.
    QTemporaryDir dir;
};

// Reads the PATH value of the information key as the About box does, with a 1024-byte buffer.
struct Read {
    // The -1 marks a call that was not made: when the open fails, query keeps it and bytes stays
    // empty.
    std::int32_t open = -1, query = -1, type = 0, size = 0;
    std::string bytes;
};
Read ReadPath(QtRegistry& registry, std::int32_t bufferSize = 1024) {
    Read read;
    HKEY key = 0;
    read.open = registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSysInfoKey, 0, 0x2003F, key);
    if (read.open != ERROR_SUCCESS) return read;
    std::string buffer(static_cast<std::size_t>(bufferSize), '\0');
    // The size goes in as the buffer's capacity and comes back as the value's length, NUL
    // included.
    read.size = bufferSize;
    read.query =
        registry.RegQueryValueExA(key, kSysInfoValue, 0, read.type, buffer.data(), read.size);
    // After ERROR_MORE_DATA the size exceeds the buffer, so bytes is filled on success only.
    if (read.query == ERROR_SUCCESS)
        read.bytes = buffer.substr(0, static_cast<std::size_t>(read.size));
    EXPECT_EQ(registry.RegCloseKey(key), ERROR_SUCCESS);
    return read;
}

TEST_F(LinuxRegistryTest, PathNamesTheFirstInformationToolThatCanRun) {
    AddFile("kinfocenter", false);  // present but not executable: passed over
    AddFile("hardinfo", true);
    AddFile("xfce4-taskmanager", true);
    QtRegistry registry({Folder()});

    const Read read = ReadPath(registry);
    EXPECT_EQ(read.open, ERROR_SUCCESS);
    EXPECT_EQ(read.query, ERROR_SUCCESS);
    EXPECT_EQ(read.type, REG_SZ);
    EXPECT_EQ(read.bytes, PathOf("hardinfo") + '\0');  // stored with its terminating NUL
    EXPECT_EQ(read.size, static_cast<std::int32_t>(PathOf("hardinfo").size() + 1));
}

TEST_F(LinuxRegistryTest, ToolsAreFoundInTheirOrderOfPreference) {
    const auto& tools = QtRegistry::InformationTools();
    ASSERT_EQ(tools, (std::vector<std::string>{"kinfocenter", "hardinfo2", "hardinfo",
                                               "gnome-system-monitor", "xfce4-taskmanager"}));
    // Adding them from the last to the first, each newly added one wins.
    for (auto tool = tools.rbegin(); tool != tools.rend(); ++tool) {
        // Files from earlier passes stay: the second pass has xfce4-taskmanager and
        // gnome-system-monitor, and expects the latter.
        AddFile(tool->c_str(), true);
        QtRegistry registry({Folder()});
        EXPECT_EQ(ReadPath(registry).bytes, PathOf(tool->c_str()) + '\0');
    }
}

TEST_F(LinuxRegistryTest, AValueLargerThanTheBufferIsNotRead) {
    AddFile("hardinfo2", true);
    QtRegistry registry({Folder()});
    const auto needed = static_cast<std::int32_t>(PathOf("hardinfo2").size() + 1);

    // One byte short leaves room for the text but not its NUL: a 20-character path needs 21, so a
    // buffer of 20 fails and reports 21.
    const Read tooSmall = ReadPath(registry, needed - 1);
    EXPECT_EQ(tooSmall.query, ERROR_MORE_DATA);
    EXPECT_EQ(tooSmall.size, needed);
    EXPECT_EQ(ReadPath(registry, needed).query, ERROR_SUCCESS);
}

TEST_F(LinuxRegistryTest, KeysAndValuesThatDoNotExist) {
    QtRegistry none({Folder()});
    EXPECT_EQ(ReadPath(none).open, ERROR_FILE_NOT_FOUND);  // no tool installed

    AddFile("hardinfo", true);
    QtRegistry registry({Folder()});
    HKEY key = 0;
    EXPECT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSysInfoLocationKey, 0, 0x2003F, key),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSysInfoKey, 0, 0x2003F, key),
              ERROR_SUCCESS);
    // Both queries using this buffer must fail, so it need not hold a path.
    std::int32_t type = 0, size = 16;
    char buffer[16] = {};
    EXPECT_EQ(registry.RegQueryValueExA(key, kSysInfoLocationValue, 0, type, buffer, size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.RegCloseKey(key), ERROR_SUCCESS);
    // The handle was valid until the close above; reusing it must give an error, not the value.
    EXPECT_EQ(registry.RegQueryValueExA(key, kSysInfoValue, 0, type, buffer, size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(registry.RegCloseKey(0), ERROR_INVALID_HANDLE);
}

TEST_F(LinuxRegistryTest, DirFindsOrdinaryFilesOnly) {
    AddFile(kSysInfoProgram, false);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    QtFileLookup files;
    // The result is the bare file name, not the path passed in, and the file need not be
    // executable.
    EXPECT_EQ(files.Dir(PathOf(kSysInfoProgram)), kSysInfoProgram);
    EXPECT_EQ(files.Dir(PathOf("folder")), "");
    EXPECT_EQ(files.Dir(PathOf("missing")), "");
    EXPECT_EQ(files.Dir(""), "");
}

}  // namespace
}  // namespace ostrevane
