#include "platform/win32/win32_list_file_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/win32/win32_forms_runtime.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_test_folder.h"

#include <windows.h>

namespace ostrevane {
namespace {

using namespace std::chrono_literals;
using win32_test::TestFolder;
using win32_test::WriteBytes;

// The watcher on a list file in a fresh folder, with the program's own event loop between the
// steps of each test; the callback counts its calls.
class Win32ListFileWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(runtime.HiddenOwner(), nullptr)
            << "no window can be made: the tests of the windows need a display (Xvfb)";
        WriteBytes(list, "Notepad\r\nnotepad.exe\r\n1\r\n");
        // The creation above may still be on its way to a watcher made now.
        Pump(100ms);
    }

    std::function<void()> Counting() {
        return [this] { ++calls; };
    }

    // Runs the event loop for that long.
    void Pump(std::chrono::milliseconds duration) {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until) {
            runtime.ProcessPendingMessages();
            ::Sleep(5);
        }
    }
    // Runs the event loop until the callback has run `expected` times, and a while longer so
    // that a surplus call shows too.
    void PumpUntilCalled(int expected) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (calls < expected && std::chrono::steady_clock::now() < deadline) Pump(10ms);
        Pump(std::chrono::milliseconds(2 * Win32ListFileWatcher::kSettleMilliseconds));
    }

    TestFolder folder;
    const std::string list = folder.Path("Progams.lst");
    Win32FormsRuntime runtime;
    int calls = 0;
};

// Each way another program changes the list file is heard, once, a moment later; a file of
// another name in the folder is heard too (the list is then read and found unchanged).
TEST_F(Win32ListFileWatcherTest, EachKindOfChangeIsHeardOnce) {
    struct Change {
        const char* what;
        std::function<void(const std::string& list, const std::string& folder)> make;
    };
    const Change changes[] = {
        {"a write in place",
         [](const std::string& path, const std::string&) {
             WriteBytes(path, "Notepad\r\nnotepad.exe\r\n2\r\n");
         }},
        {"an atomic replace",
         [](const std::string& path, const std::string& in) {
             WriteBytes(in + "\\new.tmp", "Calc\r\ncalc.exe\r\n1\r\n");
             ASSERT_TRUE(
                 MoveFileExA((in + "\\new.tmp").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
         }},
        {"a removal",
         [](const std::string& path, const std::string&) { DeleteFileA(path.c_str()); }},
        {"a creation",
         [](const std::string& path, const std::string&) {
             DeleteFileA(path.c_str());
             WriteBytes(path, "Calc\r\ncalc.exe\r\n1\r\n");
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        WriteBytes(list, "Notepad\r\nnotepad.exe\r\n1\r\n");
        Pump(100ms);
        Win32ListFileWatcher watcher(runtime, list, Counting());
        ASSERT_TRUE(watcher.IsWatching());
        calls = 0;
        Pump(200ms);
        EXPECT_EQ(calls, 0) << "heard before anything changed";
        change.make(list, folder.Path());
        PumpUntilCalled(1);
        EXPECT_EQ(calls, 1);
    }
}

// Many writes in a row (a sync tool writing in pieces) are read once, after the last.
TEST_F(Win32ListFileWatcherTest, ABurstOfChangesIsHeardOnceAfterTheLast) {
    Win32ListFileWatcher watcher(runtime, list, Counting());
    std::string bytes;
    for (int piece = 0; piece < 8; ++piece) {
        bytes += "Program " + std::to_string(piece) + "\r\nprogram.exe\r\n1\r\n";
        WriteBytes(list, bytes);
        Pump(20ms);
    }
    EXPECT_EQ(calls, 0) << "read before the burst ended";
    PumpUntilCalled(1);
    EXPECT_EQ(calls, 1);
}

// The callback may show a message box or a modal form: it is not entered again while it runs,
// and a change made meanwhile is looked at once it has returned.
TEST_F(Win32ListFileWatcherTest, AChangeWhileTheCallbackRunsIsHeardAfterItReturns) {
    int depth = 0;
    int deepest = 0;
    Win32ListFileWatcher watcher(runtime, list, [&] {
        ++calls;
        deepest = std::max(deepest, ++depth);
        if (calls == 1) {
            WriteBytes(list, "Calc\r\ncalc.exe\r\n1\r\n");
            // A modal form's loop, long enough for the change and the settling time to pass; a
            // timer's messages wake it to look at the clock.
            const auto until = std::chrono::steady_clock::now() + 400ms;
            const UINT_PTR clock = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {});
            runtime.RunUntil([&] { return std::chrono::steady_clock::now() > until; });
            KillTimer(nullptr, clock);
        }
        --depth;
    });
    WriteBytes(list, "Notepad\r\nnotepad.exe\r\n2\r\n");
    PumpUntilCalled(2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(deepest, 1);
}

// A change that comes while a message box is open is not looked at inside the box's own loop
// (the popup and the file dialog run such loops too, over menus and lists a reload would
// change), but as soon as the box has closed.
TEST_F(Win32ListFileWatcherTest, AChangeWhileAMessageBoxIsOpenIsHeardOnceItCloses) {
    Win32ListFileWatcher watcher(runtime, list, Counting());
    Win32MessageBoxes boxes(runtime, "Watcher Test");
    // Inside the box: the file changes, then after more than the settling time the box closes
    // with what the callback had done by then.
    static int ticks;
    static int* callsSeen;
    static int callsWhileOpen;
    static std::string listPath;
    ticks = 0;
    callsSeen = &calls;
    callsWhileOpen = -1;
    listPath = list;
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = FindWindowA("#32770", "Watcher Test");
        if (!box) return;
        ++ticks;
        if (ticks == 1) WriteBytes(listPath, "Calc\r\ncalc.exe\r\n1\r\n");
        if (ticks == 8) {
            KillTimer(nullptr, id);
            callsWhileOpen = *callsSeen;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    });
    EXPECT_EQ(boxes.MsgBox("A box", vbOKOnly), vbOK);
    EXPECT_EQ(callsWhileOpen, 0);
    PumpUntilCalled(1);
    EXPECT_EQ(calls, 1);
}

TEST(Win32ListFileFolder, TheFolderIsWhatComesBeforeTheLastSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Programs\\Ostrevane\\Progams.lst", "C:\\Programs\\Ostrevane"},
        {"C:\\Progams.lst", "C:\\"},
        {"\\\\server\\share\\folder\\Progams.lst", "\\\\server\\share\\folder"},
        {"C:/Programs/Progams.lst", "C:/Programs"},
        {"Progams.lst", "."},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOf(path), folder) << path;
}

}  // namespace
}  // namespace ostrevane
