/*
 * One window procedure serves all the classes and finds the object for a message through the
 * pointer in the window's GWLP_USERDATA. SetWindowHandler sets or clears that pointer.
 * DestroyWindowLater clears it and posts a private message, which the procedure answers itself by
 * destroying the window. The classes must be registered before a window of theirs is created.
 */
#include "platform/win32/win32_window_classes.h"

#include <windows.h>

#include <mutex>

#include "platform/win32/win32_forms_runtime.h"

namespace ostrevane {

const char kFormClass[] = "OstrevaneForm";
const char kTrayFormClass[] = "OstrevaneTrayForm";
const char kPictureBoxClass[] = "OstrevanePictureBox";
const char kHiddenOwnerClass[] = "OstrevaneHiddenOwner";
const char kPopupClass[] = "OstrevanePopup";

namespace {

// Must differ from the tray form's own kPrepareRows (WM_APP + 0x101), since both reach the same
// procedure.
constexpr UINT kDestroyLater = WM_APP + 0x100;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Tested before the handler, which is already cleared by then. The window goes first, because
    // its controls may use the leftover fonts and icons until then; a null lParam deletes nothing.
    if (message == kDestroyLater) {
        DestroyWindow(window);
        delete reinterpret_cast<WindowLeftovers*>(lParam);
        return 0;
    }
    auto* handler =
        reinterpret_cast<WindowMessageHandler*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (handler) return handler->HandleMessage(message, wParam, lParam);
    if (message == WM_CLOSE) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

WindowLeftovers::~WindowLeftovers() {
    for (HICON icon : icons) {
        if (icon) DestroyIcon(icon);
    }
}

void RegisterWindowClasses() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        for (const char* name :
             {kFormClass, kTrayFormClass, kPictureBoxClass, kHiddenOwnerClass, kPopupClass}) {
            WNDCLASSEXA windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = Procedure;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            windowClass.lpszClassName = name;
            RegisterClassExA(&windowClass);
        }
    });
}

void SetWindowHandler(HWND window, WindowMessageHandler* handler) {
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
}

void DestroyWindowLater(HWND window, std::unique_ptr<WindowLeftovers> leftovers) {
    // Cleared before hiding, so the messages ShowWindow sends can't reach an object whose
    // destructor is running.
    SetWindowHandler(window, nullptr);
    ShowWindow(window, SW_HIDE);
    if (PostMessageA(window, kDestroyLater, 0, reinterpret_cast<LPARAM>(leftovers.get()))) {
        // The window's kDestroyLater message owns them now.
        static_cast<void>(leftovers.release());
    }
}

}  // namespace ostrevane
