#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct HICON__;
struct HWND__;

namespace ostrevane {

class Win32Font;

// The window classes of the program's own windows. Each window's messages go to the object
// that made it, once it is made (SetWindowHandler); until then and after the object has let the
// window go, the system's default handling applies, except that the close box never destroys a
// window.
extern const char kFormClass[];
extern const char kTrayFormClass[];
extern const char kPictureBoxClass[];
extern const char kHiddenOwnerClass[];
extern const char kPopupClass[];

class WindowMessageHandler {
public:
    virtual ~WindowMessageHandler() = default;
    virtual std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam) = 0;
};

// Registers the classes, once per process.
void RegisterWindowClasses();

// Hands the window's messages to `handler`; nullptr lets the window go.
void SetWindowHandler(HWND__* window, WindowMessageHandler* handler);

// What a window's controls still show until the window is destroyed.
struct WindowLeftovers {
    WindowLeftovers() = default;
    WindowLeftovers(const WindowLeftovers&) = delete;
    WindowLeftovers& operator=(const WindowLeftovers&) = delete;
    ~WindowLeftovers();
    std::vector<std::shared_ptr<Win32Font>> fonts;
    std::vector<HICON__*> icons;  // destroyed with the window
};

// Destroys the window once control is back in the event loop, with what it still showed; a
// handler of the window's own may be running now. A window whose loop never runs again goes
// with the process.
void DestroyWindowLater(HWND__* window, std::unique_ptr<WindowLeftovers> leftovers = nullptr);

}  // namespace ostrevane
