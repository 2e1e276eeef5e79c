#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrevane {

// Positions and sizes are in twips (1/1440 inch); the layer turns them into pixels through
// TwipsPerPixelX. A form's size is the size of its client area.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class TextAlignment { Left, Right, Center };

struct FontSpec {
    std::string name = "MS Sans Serif";
    float size = 8.25f;
    bool bold = false;
};

// What a form declares about a control when it creates it. `tabIndex` is the place in the
// focus order (-1: takes no focus); `toolTip` empty means none.
struct LabelSpec {
    std::string name;
    TwipsRect rect;
    std::string caption;
    FontSpec font;
    TextAlignment alignment = TextAlignment::Left;
    bool autoSize = false;
    bool wordWrap = false;
    std::optional<std::uint32_t> foreColor;  // 0xRRGGBB; the style's text colour when unset
    // The control this label names for screen readers (a text box, list or combo box of the same
    // form, created before or after the label); "" when it names none. Nothing changes on the
    // screen and no access key is added.
    std::string labelFor;
};

struct ButtonSpec {
    std::string name;
    TwipsRect rect;
    std::string caption;  // "&" marks the access key
    int tabIndex = -1;
    std::string toolTip;
    // Enter presses the focused button; with the focus on any other control it presses the
    // form's default button, if there is one.
    bool isDefault = false;
    bool isCancel = false;  // pressed by Esc
};

struct TextBoxSpec {
    std::string name;
    TwipsRect rect;
    int tabIndex = -1;
};

struct ListBoxSpec {
    std::string name;
    TwipsRect rect;
    int tabIndex = -1;
    // What screen readers call the list where no label names it; never drawn.
    std::string accessibleName;
};

// A drop-down list the user can only pick from.
struct ComboBoxSpec {
    std::string name;
    TwipsRect rect;
    int tabIndex = -1;
    std::vector<std::string> items;
};

struct FrameSpec {
    std::string name;
    TwipsRect rect;
    std::string caption;
};

// The program's own icon, stretched to the rectangle or at its natural size.
struct ImageSpec {
    std::string name;
    TwipsRect rect;
    bool stretch = true;
    // What screen readers say the picture shows; never drawn.
    std::string accessibleName;
};

// A line from (x1, y1) to (x2, y2); a line wider than one pixel extends below and to the right
// of those points, never above or to the left.
struct LineSpec {
    std::string name;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t color = 0;  // 0xRRGGBB
    int widthPixels = 1;
};

struct FormSpec {
    std::string name;
    std::string caption;
    int clientWidth = 0;   // twips
    int clientHeight = 0;  // twips
    bool titleBar = true;  // false: a fixed dialog frame with no caption or control menu
    bool showInTaskbar = false;
    // Top-left corner of the client area in twips from the screen's top-left corner; the form
    // is centred on the screen when unset.
    std::optional<std::pair<int, int>> position;
    // Background: a system colour index (3: inactive title bar), the style's default when unset.
    std::optional<int> systemBackColor;
    bool keyPreview = false;  // the form receives every key press itself
    bool programIcon = true;  // the program's icon as window icon
    // The face of every control that has none of its own (all but labels): the forms keep the
    // look they were laid out for whatever the desktop's font.
    FontSpec font;
};

class Label {
public:
    virtual ~Label() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual float Left() const = 0;
    virtual void SetLeft(float twips) = 0;
    virtual float Top() const = 0;
    virtual void SetTop(float twips) = 0;
    virtual float FontSize() const = 0;
    virtual void SetFontSize(float points) = 0;
};

class CommandButton {
public:
    virtual ~CommandButton() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    std::function<void()> Click;  // raised only while enabled
};

class TextBox {
public:
    virtual ~TextBox() = default;
    virtual std::string Text() const = 0;
    // Raises Change inside the write, before it returns, and only when the text differs.
    virtual void SetText(const std::string& text) = 0;
    std::function<void()> Change;  // for every change, typed or written
};

class ListBox {
public:
    virtual ~ListBox() = default;
    virtual void Clear() = 0;  // afterwards no row is selected
    virtual void AddItem(const std::string& text) = 0;
    virtual int ListCount() const = 0;
    virtual std::string List(int row) const = 0;
    virtual int ListIndex() const = 0;  // selected row from 0, -1 when none
    virtual int SelCount() const = 0;   // 0 or 1
    // Selects a row from code (-1: none); raises no Click.
    virtual void SetListIndex(int row) = 0;
    std::function<void()> Click;  // the user selected a row (mouse or keys)
};

class ComboBox {
public:
    virtual ~ComboBox() = default;
    virtual int ListIndex() const = 0;  // -1 when no row is selected
    virtual void SetListIndex(int row) = 0;
};

class Frame {
public:
    virtual ~Frame() = default;
};

class Timer {
public:
    virtual ~Timer() = default;
    virtual int Interval() const = 0;
    virtual void SetInterval(int milliseconds) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;  // counts only while enabled
    std::function<void()> Tick;
};

// A modal file-open dialog. ShowOpen returns when the user has chosen a file or cancelled, or
// the program has ended; FileName keeps the file chosen last.
class FileOpenDialog {
public:
    virtual ~FileOpenDialog() = default;
    virtual void SetDialogTitle(const std::string& title) = 0;
    virtual void SetFilter(const std::string& filter) = 0;  // "description|pattern"
    virtual void ShowOpen() = 0;
    virtual std::string FileName() const = 0;
};

// A window of the program and the controls on it. The form that owns it creates its controls
// once, right after creating the window; controls placed in a frame are positioned relative to
// the frame.
class Form {
public:
    virtual ~Form() = default;

    virtual Label& AddLabel(const LabelSpec& design, Frame* frame = nullptr) = 0;
    virtual CommandButton& AddButton(const ButtonSpec& design, Frame* frame = nullptr) = 0;
    virtual TextBox& AddTextBox(const TextBoxSpec& design, Frame* frame = nullptr) = 0;
    virtual ListBox& AddListBox(const ListBoxSpec& design, Frame* frame = nullptr) = 0;
    virtual ComboBox& AddComboBox(const ComboBoxSpec& design, Frame* frame = nullptr) = 0;
    virtual Frame& AddFrame(const FrameSpec& design) = 0;
    virtual void AddImage(const ImageSpec& design) = 0;
    virtual void AddLine(const LineSpec& design) = 0;
    virtual Timer& AddTimer(const std::string& name) = 0;
    virtual FileOpenDialog& AddFileOpenDialog(const std::string& name) = 0;

    virtual void SetCaption(const std::string& caption) = 0;
    virtual std::string Caption() const = 0;
    // Gives the keyboard focus to the named control when the form is shown.
    virtual void SetFocusTo(const std::string& controlName) = 0;

    virtual void Show() = 0;       // modeless; a shown form is brought forward
    virtual void ShowModal() = 0;  // returns when the form has been closed
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;

    // Raised by the user; the owner decides what they do.
    std::function<void()> Click;                 // a click on the form's own surface
    std::function<void(int keyAscii)> KeyPress;  // a key press that produces a character
    // The close box; the window stays until the owner destroys it. Esc presses the cancel
    // button where the form has one and does nothing on a form without one.
    std::function<void()> CloseRequested;
};

// The services of the forms run time that are not tied to one window.
class FormsRuntime {
public:
    virtual ~FormsRuntime() = default;
    virtual std::unique_ptr<Form> CreateForm(const FormSpec& design) = 0;
    virtual float TwipsPerPixelX() const = 0;
    virtual void Sleep(int milliseconds) = 0;  // blocks the user-interface thread
    virtual void SetTaskVisible(bool visible) = 0;
    // Ends the program: leaves the event loop at once, and every loop nested in it (a message
    // box, a modal form, a popup, a file dialog returns); no further event reaches a handler.
    virtual void End() = 0;
    // True once End has run. A handler that waited in a nested loop (or in Sleep) asks this
    // when the wait returns and goes no further: the program may have been ended meanwhile, and
    // the forms it was working on unloaded.
    virtual bool HasEnded() const = 0;
};

}  // namespace ostrevane
