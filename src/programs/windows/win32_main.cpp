#include "programs/windows/win32_program.h"
#include "programs/windows/win32_start.h"

// The Windows program: the list file lies in the executable's folder, as the list file format
// has always had it. One copy runs per list file; a later start hands its request over and ends.
int main(int argc, char* argv[]) {
    const std::string listFilePath = ostrevane::ExecutableFolder() + "\\Progams.lst";
    ostrevane::Win32Start start = ostrevane::DecideStart(argc, argv, listFilePath);
    if (!start.run) return start.status;
    ostrevane::Win32Program program(listFilePath);
    start.runningCopy->Listen(
        [&program](ostrevane::RunningCopyRequest request) { program.TakeRequest(request); });
    program.Start(start.openEditor);
    return program.Run();
}
