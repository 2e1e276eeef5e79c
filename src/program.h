#pragma once

#include <memory>

namespace ostrevane {

class frmIcon;

// The program put together on Qt and Linux: the platform services, the program list with its
// file, and the forms wired to one another. Needs a running QApplication.
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Brings up the first form; the event loop does the rest.
    void Start();

    frmIcon& TrayForm();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace ostrevane
