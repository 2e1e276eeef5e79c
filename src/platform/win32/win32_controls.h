#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/forms.h"
#include "platform/shared/event_gate.h"
#include "platform/win32/win32_forms_runtime.h"

struct HWND__;

namespace ostrevane {

// The standard controls behind the control interfaces. Each is a child window of its form; the
// form's window procedure hands each the notifications it sends (WM_COMMAND's code).
class Win32Control {
public:
    virtual ~Win32Control() = default;
    virtual void Notify(int /*code*/) {}
};

// A STATIC control. Positions are kept in twips, as the form set them, and turned into pixels
// for the window.
class Win32Label : public Label, public Win32Control {
public:
    Win32Label(Win32FormsRuntime& runtime, HWND__* window, const LabelSpec& design,
               std::pair<int, int> origin);
    ~Win32Label() override;
    Win32Label(const Win32Label&) = delete;
    Win32Label& operator=(const Win32Label&) = delete;
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    float Left() const override { return left_; }
    void SetLeft(float twips) override;
    float Top() const override { return top_; }
    void SetTop(float twips) override;
    float FontSize() const override { return face_.size; }
    void SetFontSize(float points) override;

    std::optional<std::uint32_t> ForeColor() const { return foreColor_; }
    HWND__* Window() const { return window_; }
    std::shared_ptr<Win32Font> SharedFont() const { return font_; }
    // Moves the window to where the label is now (the run time calls it).
    void PlaceNow();

private:
    void Place();
    void FitToText();

    Win32FormsRuntime& runtime_;
    HWND__* window_;
    FontSpec face_;
    std::shared_ptr<Win32Font> font_;
    bool autoSize_;
    bool wordWrap_;
    TextAlignment alignment_;
    std::optional<std::uint32_t> foreColor_;
    std::pair<int, int> origin_;  // pixels: the frame's corner for a label in a frame
    float left_, top_;
    int width_, height_;  // pixels
    // Where the window is, in pixels: left, top, width, height; all -1 before it is placed.
    std::array<int, 4> placed_{-1, -1, -1, -1};
};

class Win32Button : public CommandButton, public Win32Control {
public:
    Win32Button(EventGate gate, HWND__* window) : gate_(std::move(gate)), window_(window) {}
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    void Notify(int code) override;
    // What Enter and Esc do: a click, only while the button is enabled and shown.
    void Press();
    HWND__* Window() const { return window_; }

private:
    EventGate gate_;
    HWND__* window_;
};

// An EDIT control. The field takes the bytes as they are (the ANSI functions); it hands back
// exactly the bytes last written while it still shows what it made of them, even where it could
// not hold them all (a NUL, or more than it takes): an entry whose name the user leaves alone
// keeps it byte for byte.
class Win32TextBox : public TextBox, public Win32Control {
public:
    Win32TextBox(EventGate gate, HWND__* window) : gate_(std::move(gate)), window_(window) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void Notify(int code) override;

private:
    std::string Shown() const;

    EventGate gate_;
    HWND__* window_;
    std::string written_;  // the bytes last written
    std::string shown_;    // what the field showed of them
    bool writing_ = false;
};

// Posted by a list box to its form when it was emptied; lParam: the list box's window.
constexpr unsigned kRedrawListAgain = 0x8000 + 0x101;  // WM_APP + 0x101

class Win32ListBox : public ListBox, public Win32Control {
public:
    Win32ListBox(EventGate gate, HWND__* window) : gate_(std::move(gate)), window_(window) {}
    void Clear() override;
    void AddItem(const std::string& text) override;
    int ListCount() const override;
    std::string List(int row) const override;
    int ListIndex() const override;
    int SelCount() const override { return ListIndex() >= 0 ? 1 : 0; }
    void SetListIndex(int row) override;
    void Notify(int code) override;
    // Drawing back on after a refill, the whole box drawn anew.
    void RedrawAgain();

private:
    EventGate gate_;
    HWND__* window_;
};

class Win32ComboBox : public ComboBox, public Win32Control {
public:
    explicit Win32ComboBox(HWND__* window) : window_(window) {}
    int ListIndex() const override;
    void SetListIndex(int row) override;

private:
    HWND__* window_;
};

// A group box. The controls placed in it are the form's children, drawn above it, so that their
// notifications reach the form; their positions are taken from the frame's corner.
class Win32Frame : public Frame {
public:
    Win32Frame(HWND__* window, std::pair<int, int> corner) : window_(window), corner_(corner) {}
    HWND__* Window() const { return window_; }
    std::pair<int, int> Corner() const { return corner_; }

private:
    HWND__* window_;
    std::pair<int, int> corner_;  // pixels
};

// SetTimer on the form's window; WM_TIMER raises Tick.
class Win32Timer : public Timer {
public:
    Win32Timer(EventGate gate, HWND__* form, std::uintptr_t id)
        : gate_(std::move(gate)), form_(form), id_(id) {}
    ~Win32Timer() override;
    int Interval() const override { return interval_; }
    void SetInterval(int milliseconds) override;
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override;
    std::uintptr_t Id() const { return id_; }
    void Elapsed() const { gate_.Raise(Tick); }

private:
    void Apply();

    EventGate gate_;
    HWND__* form_;
    std::uintptr_t id_;
    int interval_ = 0;
    bool enabled_ = false;
    bool running_ = false;
};

// The common dialog's Open box, GetOpenFileNameA, owned by the form.
class Win32FileOpenDialog : public FileOpenDialog {
public:
    Win32FileOpenDialog(const Win32FormsRuntime& runtime, HWND__* owner)
        : runtime_(runtime), owner_(owner) {}
    void SetDialogTitle(const std::string& title) override { title_ = title; }
    void SetFilter(const std::string& filter) override { filter_ = filter; }
    void ShowOpen() override;
    std::string FileName() const override { return fileName_; }

private:
    const Win32FormsRuntime& runtime_;
    HWND__* owner_;
    std::string title_, filter_, fileName_;
};

// "description|pattern|..." as the common dialog wants it: NUL after each part, two at the end.
std::string CommonDialogFilter(const std::string& filter);

// The text a list box row or a menu item shows for a name: at most 255 bytes, a longer name cut
// to 252 and "..." added, so a list of very long names stays quick to draw and on the screen.
std::string ShownName(const std::string& name);

}  // namespace ostrevane
