// The Windows program's tray form at the largest list, 32,767 entries, under Wine: the tray
// form's load (the list read and the popup's items built), the right button's release to the
// popup on the screen (first and later), the editor opened, and the editor's refill (RefreshAll
// with the editor open), with the Win32 layer the program runs on. Targets: the first popup within
// 100 ms, the refill within 250 ms. Prints the figures of each round; run by bench/windows/run.sh,
// which passes on its arguments: `run.sh 4096` for a list of 4,096 entries.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/frm_edit.h"
#include "list/list_file.h"
#include "list/module1.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_forms_runtime.h"
#include "platform/win32/win32_message_boxes.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_windows_folder.h"
#include "tray/frm_icon.h"

// The Win32 headers come after the program's: they define names its headers use as macros.
#include <windows.h>

namespace ostrevane {
namespace {

constexpr int kEntries = 32767;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A list file of `count` entries of a typical size in a folder of its own under the temporary
// folder.
std::string WriteList(Win32FileSystem& files, int count) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder =
        std::string(temp) + "ostrevane-popup-bench-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        entries.push_back({"Program number " + std::to_string(i),
                           "C:\\Programs\\program-" + std::to_string(i) + ".exe --option value",
                           static_cast<std::int16_t>(i % 3)});
    }
    const std::string path = folder + "\\Progams.lst";
    if (!files.WriteFileAtomically(path, FormatListFile(entries)).ok) std::abort();
    return path;
}

// The parts of the program the popup and the refill reach, wired as the program wires them.
struct Program {
    explicit Program(std::string listPath) : list({files, boxes, windowsFolder}, listPath) {
        list.Hooks().ClearLaunchMenu = [this] { icon.ClearLaunchItems(); };
        list.Hooks().BuildLaunchMenu = [this] { icon.BuildLaunchItems(); };
        list.Hooks().Populate_List = [this] { edit.Populate_List(); };
    }

    Win32FormsRuntime runtime;
    Win32MessageBoxes boxes{runtime, "Ostrevane"};
    Win32FileSystem files;
    Win32WindowsFolder windowsFolder;
    Win32Tray tray{runtime};
    Win32Shell shell;
    Module1 list;
    frmIcon icon{{runtime, tray, tray, tray, shell, boxes}, list};
    frmEdit edit{{runtime, list, boxes}};
};

}  // namespace
}  // namespace ostrevane

int main(int argc, char** argv) {
    using namespace ostrevane;
    Win32FileSystem files;
    const int entries = argc > 1 ? std::atoi(argv[1]) : kEntries;
    const std::string listPath = WriteList(files, entries);
    Program program(listPath);

    auto start = Clock::now();
    program.icon.Load();
    program.runtime.ProcessPendingMessages();
    std::printf("tray form load, %d entries: %.1f ms\n", entries, MsSince(start));

    double shownMs = 0;
    program.tray.PopupOpened = [&](HWND__* popup) {
        shownMs = MsSince(start);
        PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    };
    for (int round = 0; round < 10; ++round) {
        shownMs = -1;
        start = Clock::now();
        program.tray.ActAsIfRightButtonReleased();
        program.runtime.ProcessPendingMessages();
        std::printf("%s popup, release to on the screen: %.1f ms\n", round == 0 ? "first" : "later",
                    shownMs);
    }

    start = Clock::now();
    program.edit.Show();
    program.runtime.ProcessPendingMessages();
    std::printf("editor opened (its program box filled): %.1f ms\n", MsSince(start));
    for (int round = 0; round < 5; ++round) {
        start = Clock::now();
        program.list.RefreshAll();
        program.runtime.ProcessPendingMessages();
        std::printf("editor refill (RefreshAll with the editor open): %.1f ms\n", MsSince(start));
    }
    program.runtime.End();
    const std::string folder = listPath.substr(0, listPath.find_last_of('\\'));
    DeleteFileA(listPath.c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
