#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrevane {

// The program a user starts, `ostrevane`, is a small front: it answers the command line and
// hands a request to a copy already running, loading Qt Core only. When no copy runs it
// replaces itself (exec, so the process id stays) with the GUI program, which loads the window
// system and the tray. The GUI program lies beside the front in a build or portable folder, and
// in <prefix>/lib/ostrevane when installed, where a user does not start it by hand.
inline constexpr char kGuiProgramName[] = "ostrevane-gui";
inline constexpr char kInstalledGuiFolder[] = "../lib/ostrevane";

// The GUI program for the front in `frontFolder`; empty when it is in neither place.
std::string FindGuiProgram(const std::string& frontFolder);
// Where a front in `frontFolder` expects it when installed, for the message when it is missing.
std::string InstalledGuiProgram(const std::string& frontFolder);

// What the front worked out, handed to the GUI program in front of the user's own arguments
// (those stay for Qt: -platform, -display, -session ...).
struct GuiStart {
    std::string frontFolder;   // the folder of the program the user started
    std::string listFilePath;  // the list file, as the front found it
    bool openEditor = false;   // --edit: open the editor once started
    int lockDescriptor = -1;   // the list's lock (qt_running_copy_lock.h), taken by the front
};

// The GUI program's argument list: argv[0] as the user gave it (so the program keeps its name),
// what the front worked out, then the user's arguments after argv[0].
std::vector<std::string> GuiArguments(const GuiStart& start, int argc, const char* const argv[]);
// Reads what GuiArguments put in and takes it out of argc/argv, which then hold argv[0] and the
// user's arguments. Nullopt when the GUI program was not started by the front.
std::optional<GuiStart> TakeGuiStart(int& argc, char* argv[]);

// The GUI program runs without glibc's per-thread cache of freed blocks. The cache keeps up to
// seven freed blocks of each small size for the next allocation of that size; to the allocator
// they are still in use, so malloc_trim cannot hand them back and the free memory around them
// cannot be joined. What the splash left there, about 0.25 MiB, stayed resident for the life of
// the program. glibc reads the setting from GLIBC_TUNABLES only when a program starts, so the
// front puts it there just before it becomes the GUI program (a cache setting of the user's own is
// left as it is), and the GUI program takes it out again at once, before it starts anything, so
// that the programs it launches get the user's environment.
inline constexpr char kGuiAllocatorTunable[] = "glibc.malloc.tcache_count=0";
void AddGuiAllocatorTunable();
void RemoveGuiAllocatorTunable();

}  // namespace ostrevane
