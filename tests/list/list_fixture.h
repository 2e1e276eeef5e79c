#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/list_file.h"
#include "list/module1.h"
#include "platform/memory/memory_file_system.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_windows_folder.h"
#include "platform/windows_folder.h"
#include "runtime/runtime_error.h"
#include "support/error_number.h"

namespace ostrevane {

// A program list on the in-memory platform, whose hooks note the order they are called in.
class ListFixture : public ::testing::Test {
protected:
    static constexpr const char* kListPath = "/opt/ostrevane/Progams.lst";
    static constexpr const char* kBackupPath = "/opt/ostrevane/Progams.lst.bak";
    // The program's shortcut and its copy that starts it at login, in the stand-in's Windows
    // folder.
    inline static const std::string kProgramShortcutPath =
        std::string("C:\\WINDOWS\\") + kProgramShortcut;
    inline static const std::string kStartUpShortcutPath =
        std::string("C:\\WINDOWS\\") + kStartUpShortcut;

    ListFixture() { AttachHooks(list); }

    void AttachHooks(Module1& module) {
        module.Hooks().ClearLaunchMenu = [this] { calls.push_back("ClearLaunchMenu"); };
        module.Hooks().BuildLaunchMenu = [this] { calls.push_back("BuildLaunchMenu"); };
        module.Hooks().Populate_List = [this] { calls.push_back("Populate_List"); };
    }

    // The list as it stands after loading these entries from their file.
    void LoadEntries(const std::vector<Entry>& entries) {
        files.Put(kListPath, FormatListFile(entries));
        list.LoadList();
        ASSERT_EQ(list.Entries(), entries);
        calls.clear();
    }

    std::string FileBytes() const { return files.Bytes(kListPath).value_or("<no file>"); }

    MemoryFileSystem files;
    MemoryMessageBoxes boxes;
    MemoryWindowsFolder windowsFolder;
    Module1 list{{files, boxes, windowsFolder}, kListPath};
    std::vector<std::string> calls;
};

}  // namespace ostrevane
