#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/shared/event_gate.h"
#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_window_classes.h"

struct HBRUSH__;
struct HICON__;
struct HWND__;
struct tagMSG;

namespace ostrevane {

class Win32FormsRuntime;

// A form as a top-level window of its own class, its controls the standard controls. The
// window procedure turns the window's messages into the form's and its controls' events; the
// event loop hands each key typed in the form to PreTranslateKey first, for the dialog keys and
// KeyPress.
class Win32Form : public Form, public WindowMessageHandler {
public:
    Win32Form(Win32FormsRuntime& runtime, const FormSpec& design);
    // Unloads the form: no event of it follows. The window is hidden now and destroyed once
    // control is back in the event loop, so a form may be unloaded from inside its own handler.
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    Label& AddLabel(const LabelSpec& design, Frame* frame = nullptr) override;
    CommandButton& AddButton(const ButtonSpec& design, Frame* frame = nullptr) override;
    TextBox& AddTextBox(const TextBoxSpec& design, Frame* frame = nullptr) override;
    ListBox& AddListBox(const ListBoxSpec& design, Frame* frame = nullptr) override;
    ComboBox& AddComboBox(const ComboBoxSpec& design, Frame* frame = nullptr) override;
    Frame& AddFrame(const FrameSpec& design) override;
    void AddImage(const ImageSpec& design) override;
    void AddLine(const LineSpec& design) override;
    Timer& AddTimer(const std::string& name) override;
    FileOpenDialog& AddFileOpenDialog(const std::string& name) override;

    void SetCaption(const std::string& caption) override;
    std::string Caption() const override;
    void SetFocusTo(const std::string& controlName) override;

    void Show() override;
    void ShowModal() override;
    void Hide() override;
    bool Visible() const override;

    // The form's window, and a control's window by the name the form gave it (tests act on
    // them as the user would).
    HWND__* Window() const { return window_; }
    HWND__* ControlWindow(const std::string& name) const;

    // A key message typed in this form: Enter, Esc and KeyPress. True when it was handled and
    // goes no further; the form may have been unloaded by then.
    bool PreTranslateKey(const tagMSG& message);
    // The window procedure's work for this form's window.
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam) override;

private:
    struct Image;
    struct Line;

    HWND__* CreateChild(const char* className, const std::string& text, std::uint32_t style,
                        std::uint32_t exStyle, const TwipsRect& rect, Frame* frame,
                        const std::string& name, int tabIndex);
    std::pair<int, int> Corner(Frame* frame) const;
    void SetFormFont(HWND__* control);
    void PrepareToShow();
    void FocusChosenControl();
    void RaiseKeyPress(HWND__* target, int keyAscii);
    void EnableOtherWindows();
    void Paint();

    Win32FormsRuntime& runtime_;
    FormSpec design_;
    std::shared_ptr<bool> loaded_;
    HWND__* window_ = nullptr;
    HBRUSH__* background_ = nullptr;  // a system brush: never deleted
    std::shared_ptr<Win32Font> font_;
    std::vector<std::shared_ptr<Win32Font>> controlFonts_;
    int nextControlId_ = 100;  // below are IDOK and IDCANCEL
    std::uintptr_t nextTimerId_ = 1;

    std::vector<std::unique_ptr<Label>> labels_;
    std::vector<std::unique_ptr<CommandButton>> buttons_;
    std::vector<std::unique_ptr<TextBox>> textBoxes_;
    std::vector<std::unique_ptr<ListBox>> listBoxes_;
    std::vector<std::unique_ptr<ComboBox>> comboBoxes_;
    std::vector<std::unique_ptr<Frame>> frames_;
    std::vector<std::unique_ptr<Win32Timer>> timers_;
    std::vector<std::unique_ptr<FileOpenDialog>> dialogs_;
    std::vector<std::unique_ptr<Image>> images_;
    std::vector<Line> lines_;

    std::map<HWND__*, Win32Control*> controls_;
    std::map<HWND__*, Win32Label*> labelWindows_;
    std::map<std::string, HWND__*> named_;
    std::multimap<int, HWND__*> tabOrder_;
    std::vector<HWND__*> frameWindows_;
    std::vector<std::pair<HWND__*, std::string>> namingLabels_;  // label, the control it names
    HWND__* toolTips_ = nullptr;
    Win32Button* defaultButton_ = nullptr;
    Win32Button* cancelButton_ = nullptr;
    std::map<HWND__*, Win32Button*> buttonWindows_;
    std::string focusControl_;
    HWND__* lastFocus_ = nullptr;
    bool prepared_ = false;
    bool pressedOnSurface_ = false;
    // The program's windows this modal form disabled while it is shown.
    std::vector<HWND__*> disabled_;
};

}  // namespace ostrevane
