#include "platform/qt/core/qt_gui_program.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "start/running_copy.h"

namespace ostrevane {
namespace {

// Marks the arguments as the front's, so that a start by hand is told apart.
constexpr std::string_view kMarker = "--started-by-front";

bool IsProgram(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

constexpr char kTunables[] = "GLIBC_TUNABLES";
constexpr std::string_view kCacheTunable = "glibc.malloc.tcache_count=";

// Whether the last of the colon-separated settings is the one the front adds.
bool EndsWithTheProgramsTunable(std::string_view tunables) {
    const std::string_view added = kGuiAllocatorTunable;
    return tunables.ends_with(added) &&
           (tunables.size() == added.size() || tunables[tunables.size() - added.size() - 1] == ':');
}

}  // namespace

std::string InstalledGuiProgram(const std::string& frontFolder) {
    return frontFolder + "/" + kInstalledGuiFolder + "/" + kGuiProgramName;
}

std::string FindGuiProgram(const std::string& frontFolder) {
    const std::string beside = frontFolder + "/" + kGuiProgramName;
    if (IsProgram(beside)) return beside;
    const std::string installed = InstalledGuiProgram(frontFolder);
    if (IsProgram(installed)) return installed;
    return {};
}

std::vector<std::string> GuiArguments(const GuiStart& start, int argc, const char* const argv[]) {
    std::vector<std::string> arguments = {
        argc > 0 ? argv[0] : kGuiProgramName,
        std::string(kMarker),
        start.frontFolder,
        start.listFilePath,
        std::string(RequestWord(RequestOfStart(start.openEditor))),
        std::to_string(start.lockDescriptor)};
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

std::optional<GuiStart> TakeGuiStart(int& argc, char* argv[]) {
    constexpr int kTaken = 5;
    if (argc < 1 + kTaken || argv[1] != kMarker) return std::nullopt;
    const auto request = RequestFromWord(argv[4]);
    if (!request) return std::nullopt;
    const std::string_view lock = argv[5];
    if (lock.empty() || lock.size() > 9 || lock.find_first_not_of("0123456789") != lock.npos) {
        return std::nullopt;
    }
    GuiStart start{argv[2], argv[3], *request == RunningCopyRequest::Edit,
                   std::stoi(std::string(lock))};
    for (int i = 1 + kTaken; i <= argc; ++i) argv[i - kTaken] = argv[i];  // argv[argc] is null
    argc -= kTaken;
    return start;
}

void AddGuiAllocatorTunable() {
    const char* value = std::getenv(kTunables);
    const std::string given = value != nullptr ? value : "";
    if (given.empty()) {
        setenv(kTunables, kGuiAllocatorTunable, 1);
        return;
    }
    // A cache setting of the user's own is left alone, unless it ends the list as the program's
    // would: added once more, what the GUI program takes out again leaves the user's in place.
    if (given.find(kCacheTunable) != std::string::npos && !EndsWithTheProgramsTunable(given)) {
        return;
    }
    setenv(kTunables, (given + ":" + kGuiAllocatorTunable).c_str(), 1);
}

// An empty GLIBC_TUNABLES the user had comes back unset, which glibc reads the same way.
void RemoveGuiAllocatorTunable() {
    const char* value = std::getenv(kTunables);
    if (value == nullptr || !EndsWithTheProgramsTunable(value)) return;
    const std::string_view tunables = value;
    const std::size_t kept = tunables.size() - std::string_view(kGuiAllocatorTunable).size();
    if (kept == 0) {
        unsetenv(kTunables);
    } else {
        setenv(kTunables, std::string(tunables.substr(0, kept - 1)).c_str(), 1);
    }
}

}  // namespace ostrevane
