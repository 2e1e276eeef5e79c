#pragma once

#include <memory>
#include <string>

namespace ostrevane {

class frmIcon;

// The program put together on Windows: the Win32 services, the program list with its file, and
// the forms wired to one another exactly as on Linux.
class Win32Program {
public:
    // `listFilePath`: the list file, in the executable's folder.
    explicit Win32Program(std::string listFilePath);
    ~Win32Program();
    Win32Program(const Win32Program&) = delete;
    Win32Program& operator=(const Win32Program&) = delete;

    // Brings up the first form; Run's event loop does the rest.
    void Start();
    // Runs the event loop until the program ends; returns the exit code.
    int Run();

    frmIcon& TrayForm();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The folder of the running executable, without a trailing backslash.
std::string ExecutableFolder();

}  // namespace ostrevane
