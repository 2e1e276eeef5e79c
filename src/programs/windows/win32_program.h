#pragma once

#include <memory>
#include <string>

#include "start/running_copy.h"

namespace ostrevane {

// The program on Windows: the Win32 services, handed to the forms and the list that are wired the
// same way on every platform.
class Win32Program {
public:
    // `listFilePath`: the list file, in the executable's folder.
    explicit Win32Program(std::string listFilePath);
    ~Win32Program();
    Win32Program(const Win32Program&) = delete;
    Win32Program& operator=(const Win32Program&) = delete;

    // Brings up the first form; Run's event loop does the rest. With `openEditor` the list editor
    // opens once the tray form has taken over.
    void Start(bool openEditor);
    // A request a later start handed over: the popup at the pointer, as a click on the icon
    // would open it, or the list editor.
    void TakeRequest(RunningCopyRequest request);
    // Runs the event loop until the program ends; returns the exit code.
    int Run();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The folder of the running executable, without a trailing backslash.
std::string ExecutableFolder();

}  // namespace ostrevane
