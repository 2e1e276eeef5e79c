#pragma once

#include <memory>
#include <string>

namespace ostrevane {

// The program on Qt and Linux: the platform's services, handed to the forms and the list that
// are wired the same way on every platform. Needs a running QApplication.
class Program {
public:
    // `listFilePath`: where the list file lives (ListFilePath), found once at start.
    // `appFolder`: the folder of the program the user started (App.Path).
    Program(std::string listFilePath, std::string appFolder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Brings up the first form; the event loop does the rest. With `openEditor` the list editor
    // opens once the tray form has taken over.
    void Start(bool openEditor);
    // A request a second start handed over: "menu" opens the popup at the pointer, as a click on
    // the icon would; "edit" opens the list editor. Anything else is ignored. The window it
    // brings up is activated with `activationToken`, the second start's, when it has one.
    void TakeRequest(const std::string& request, const std::string& activationToken = {});

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace ostrevane
