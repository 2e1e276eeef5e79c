// The forms contract over the in-memory stand-in and the Win32 layer on real windows under Wine.
// The contract is included before the Win32 headers, whose macros rename some of its names.
#include "platform/contracts/forms_contract.h"
#include "platform/win32/win32_form.h"
#include "platform/win32/win32_forms_runtime.h"

#include <windows.h>

#include <stdexcept>

namespace ostrevane::forms_contract {
namespace {

// The Win32 layer: the user's acts are the messages the system would send.
class Win32FormsLayer {
public:
    static constexpr const char* kName = "Win32";
    Win32FormsLayer() {
        if (runtime_.HiddenOwner() == nullptr) {
            throw std::runtime_error("no window can be made: the forms need a display (Xvfb)");
        }
    }
    // Destroys the windows of the forms unloaded in the test.
    ~Win32FormsLayer() { runtime_.ProcessPendingMessages(); }

    FormsRuntime& Runtime() { return runtime_; }
    static HWND Window(Form& form) { return static_cast<Win32Form&>(form).Window(); }
    static HWND Control(Form& form, const std::string& name) {
        HWND control = static_cast<Win32Form&>(form).ControlWindow(name);
        if (control == nullptr) throw std::out_of_range("no window named " + name);
        return control;
    }
    static void Click(HWND window, int x, int y) {
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void ClickSurface(Form& form) {
        RECT client;
        GetClientRect(Window(form), &client);
        Click(Window(form), client.right - 5, client.bottom - 5);
    }
    void ClickControl(Form& form, const std::string& name) { Click(Control(form, name), 5, 5); }
    // The window lingers until the loop destroys it; a click on it then must reach no handler.
    std::function<void()> ButtonClicker(Form& form, const std::string& name) {
        HWND button = Control(form, name);
        return [button] { SendMessageA(button, BM_CLICK, 0, 0); };
    }
    WindowProbe WindowOf(Form& form) {
        HWND window = Window(form);
        return {[window] { return IsWindow(window) && IsWindowVisible(window); },
                [window] { return IsWindow(window) != FALSE; }};
    }
    void PressCloseBox(Form& form) { SendMessageA(Window(form), WM_CLOSE, 0, 0); }
    bool HasFocus(Form& form, const std::string& name) {
        runtime_.ProcessPendingMessages();
        return GetFocus() == Control(form, name);
    }
    // A key typed where the focus is: the messages the keyboard would post, through the loop.
    // The keypad's Enter is the extended Return key.
    void PressEnter(Form&, bool keypad) { TypeKey(VK_RETURN, keypad ? 1 | (1 << 24) : 1); }
    void PressEscape(Form&) { TypeKey(VK_ESCAPE, 1); }
    void Pass(Form&, milliseconds time) {
        PassUntil([] { return false; }, time);
    }
    bool PassUntil(Form&, const std::function<bool()>& done) {
        return PassUntil(done, std::chrono::seconds(10));
    }
    // The face of the font the control was handed, and its size in points at the screen's
    // vertical dots per inch.
    FontSpec FontOf(Form& form, const std::string& name) {
        LOGFONTA face{};
        auto font = reinterpret_cast<HFONT>(SendMessageA(Control(form, name), WM_GETFONT, 0, 0));
        GetObjectA(font, sizeof face, &face);
        HDC screen = GetDC(nullptr);
        const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return {face.lfFaceName,
                static_cast<float>(-face.lfHeight) * 72.0f / static_cast<float>(dpiY),
                face.lfWeight >= FW_BOLD};
    }
    void TypeAtEnd(Form& form, const std::string& name, const std::string& text) {
        HWND field = Control(form, name);
        SendMessageA(field, EM_SETSEL, static_cast<WPARAM>(-1), -1);
        const auto end = static_cast<WPARAM>(GetWindowTextLengthA(field));
        SendMessageA(field, EM_SETSEL, end, static_cast<LPARAM>(end));
        SendMessageA(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The user moves the selection down with the arrow key until it reaches the row.
    void SelectRow(Form& form, const std::string& name, int row) {
        HWND list = Control(form, name);
        SetFocus(list);
        for (int press = 0; press <= row + 1; ++press) {
            if (SendMessageA(list, LB_GETCURSEL, 0, 0) == row) return;
            PostMessageA(list, WM_KEYDOWN, VK_DOWN, 1);
            runtime_.ProcessPendingMessages();
        }
    }

private:
    void TypeKey(WPARAM virtualKey, LPARAM flags) {
        PostMessageA(GetFocus(), WM_KEYDOWN, virtualKey, flags);
        runtime_.ProcessPendingMessages();
    }
    bool PassUntil(const std::function<bool()>& done, milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runtime_.ProcessPendingMessages();
            ::Sleep(5);
        }
        return true;
    }

    Win32FormsRuntime runtime_;
};

using Layers = testing::Types<MemoryFormsLayer, Win32FormsLayer>;
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, FormsContract, Layers, ImplementationName);

}  // namespace
}  // namespace ostrevane::forms_contract
