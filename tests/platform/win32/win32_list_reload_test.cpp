#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/list_file.h"
#include "list/module1.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_windows_folder.h"
#include "platform/win32/win32_error_text.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_test_folder.h"

namespace ostrevane {
namespace {

using win32_test::ReadBytes;
using win32_test::TestFolder;
using win32_test::WriteBytes;

// Another program (an editor, a sync or backup tool) holds the list file open and shares it with
// no one, and adds a line meanwhile: every reading fails with a sharing violation until it lets
// go. The list stays as it was read, the user is told once, and the entry the user adds
// meanwhile is saved with the other program's line once the file can be read again.
TEST(Win32ListReload, AFileHeldOpenUnsharedKeepsTheListAndWhatTheUserAdds) {
    TestFolder folder;
    const std::string path = folder.Path("Progams.lst");
    const Entry mine{"A", "C:\\Tools\\a.exe", 0};
    const Entry theirs{"Theirs", "C:\\Tools\\t.exe", 1};
    const Entry added{"New", "C:\\Tools\\n.exe", 2};
    WriteBytes(path, FormatListFile({mine}));
    Win32FileSystem files;
    MemoryMessageBoxes boxes;
    MemoryWindowsFolder windowsFolder;
    Module1 list({files, boxes, windowsFolder}, path);
    list.LoadList();
    {
        const UniqueHandle held =
            AdoptFileHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held) << Win32ErrorText(GetLastError());
        std::string line;
        AppendListRecord(line, theirs);
        SetFilePointer(held.get(), 0, nullptr, FILE_END);
        DWORD wrote = 0;
        ASSERT_TRUE(
            WriteFile(held.get(), line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr));

        EXPECT_FALSE(list.ReloadIfChangedOnDisk());
        EXPECT_FALSE(list.ReloadIfChangedOnDisk());
        {
            const Module1::UserAction action(list);
            list.AddProgram(added.name, added.path, added.style);
            list.RefreshAll();
        }
        EXPECT_EQ(list.Entries(), (std::vector<Entry>{mine, added}));
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_NE(boxes.Boxes()[0].prompt.find(Win32ErrorText(ERROR_SHARING_VIOLATION)),
                  std::string::npos)
            << boxes.Boxes()[0].prompt;
        EXPECT_NE(boxes.Boxes()[1].prompt.find("Cannot save"), std::string::npos);
    }
    EXPECT_TRUE(list.ReloadIfChangedOnDisk());
    list.RefreshAll();
    EXPECT_EQ(list.Entries(), (std::vector<Entry>{mine, theirs, added}));
    EXPECT_EQ(ReadBytes(path), FormatListFile({mine, theirs, added}));
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

}  // namespace
}  // namespace ostrevane
