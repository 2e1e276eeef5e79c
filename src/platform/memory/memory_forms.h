#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms.h"

namespace ostrevane {

class MemoryFormsRuntime;

// In-memory controls. Besides the interface, each offers what a test needs to act as the user
// (Press, Type, SelectRow, ...) and to look at what the form declared (Design).

class MemoryLabel : public Label {
public:
    explicit MemoryLabel(LabelSpec design);
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    float Left() const override { return left_; }
    void SetLeft(float twips) override { left_ = twips; }
    float Top() const override { return top_; }
    void SetTop(float twips) override { top_ = twips; }
    float FontSize() const override { return fontSize_; }
    void SetFontSize(float points) override { fontSize_ = points; }
    const LabelSpec& Design() const { return design_; }

private:
    LabelSpec design_;
    std::string caption_;
    float left_, top_, fontSize_;
};

class MemoryButton : public CommandButton {
public:
    explicit MemoryButton(ButtonSpec design)
        : design_(std::move(design)), caption_(design_.caption) {}
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    const ButtonSpec& Design() const { return design_; }
    // The user presses the button; a disabled button cannot be pressed.
    void Press();

private:
    ButtonSpec design_;
    std::string caption_;
    bool enabled_ = true;
};

class MemoryTextBox : public TextBox {
public:
    explicit MemoryTextBox(TextBoxSpec design) : design_(std::move(design)) {}
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override;
    const TextBoxSpec& Design() const { return design_; }
    void Type(const std::string& text) { SetText(text); }  // the user edits the field

private:
    TextBoxSpec design_;
    std::string text_;
};

class MemoryListBox : public ListBox {
public:
    explicit MemoryListBox(ListBoxSpec design) : design_(std::move(design)) {}
    void Clear() override;
    void AddItem(const std::string& text) override { rows_.push_back(text); }
    int ListCount() const override { return static_cast<int>(rows_.size()); }
    std::string List(int row) const override;
    int ListIndex() const override { return selected_; }
    int SelCount() const override { return selected_ >= 0 ? 1 : 0; }
    void SetListIndex(int row) override { selected_ = row >= 0 && row < ListCount() ? row : -1; }
    const ListBoxSpec& Design() const { return design_; }
    const std::vector<std::string>& Rows() const { return rows_; }
    void SelectRow(int row);  // the user selects a row

private:
    ListBoxSpec design_;
    std::vector<std::string> rows_;
    int selected_ = -1;
};

class MemoryComboBox : public ComboBox {
public:
    explicit MemoryComboBox(ComboBoxSpec design) : design_(std::move(design)) {}
    int ListIndex() const override { return selected_; }
    // A row that does not exist leaves the box without a selection.
    void SetListIndex(int row) override;
    const ComboBoxSpec& Design() const { return design_; }
    void Pick(int row) { SetListIndex(row); }  // the user picks a row

private:
    ComboBoxSpec design_;
    int selected_ = -1;
};

class MemoryFrame : public Frame {
public:
    explicit MemoryFrame(FrameSpec design) : design_(std::move(design)) {}
    const FrameSpec& Design() const { return design_; }

private:
    FrameSpec design_;
};

class MemoryTimer : public Timer {
public:
    int Interval() const override { return interval_; }
    void SetInterval(int milliseconds) override { interval_ = milliseconds; }
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    // The interval has passed: raises Tick when the timer is enabled with an interval.
    void Elapse();

private:
    int interval_ = 0;
    bool enabled_ = false;
};

class MemoryFileOpenDialog : public FileOpenDialog {
public:
    void SetDialogTitle(const std::string& title) override { title_ = title; }
    void SetFilter(const std::string& filter) override { filter_ = filter; }
    void ShowOpen() override;
    std::string FileName() const override { return fileName_; }

    // The next ShowOpen chooses this file, or is cancelled with std::nullopt.
    void ScriptChoice(std::optional<std::string> file) {
        choices_.push_back({std::move(file), {}});
    }
    // The next ShowOpen runs `whileOpen` (a test ends the program there) and is closed without a
    // choice.
    void ScriptWhileOpen(std::function<void()> whileOpen) {
        choices_.push_back({std::nullopt, std::move(whileOpen)});
    }
    const std::string& DialogTitle() const { return title_; }
    const std::string& Filter() const { return filter_; }
    int TimesShown() const { return shown_; }

private:
    struct Choice {
        std::optional<std::string> file;
        std::function<void()> whileOpen;
    };
    std::string title_, filter_, fileName_;
    std::deque<Choice> choices_;
    int shown_ = 0;
};

class MemoryForm : public Form {
public:
    MemoryForm(MemoryFormsRuntime& runtime, FormSpec design);
    ~MemoryForm() override;

    Label& AddLabel(const LabelSpec& design, Frame* frame = nullptr) override;
    CommandButton& AddButton(const ButtonSpec& design, Frame* frame = nullptr) override;
    TextBox& AddTextBox(const TextBoxSpec& design, Frame* frame = nullptr) override;
    ListBox& AddListBox(const ListBoxSpec& design, Frame* frame = nullptr) override;
    ComboBox& AddComboBox(const ComboBoxSpec& design, Frame* frame = nullptr) override;
    Frame& AddFrame(const FrameSpec& design) override;
    void AddImage(const ImageSpec& design) override { images_.push_back(design); }
    void AddLine(const LineSpec& design) override { lines_.push_back(design); }
    Timer& AddTimer(const std::string& name) override;
    FileOpenDialog& AddFileOpenDialog(const std::string& name) override;

    void SetCaption(const std::string& caption) override { caption_ = caption; }
    std::string Caption() const override { return caption_; }
    void SetFocusTo(const std::string& controlName) override { focus_ = controlName; }

    void Show() override;
    void ShowModal() override;
    void Hide() override { visible_ = false; }
    bool Visible() const override { return visible_; }

    // Looking at the form.
    const FormSpec& Design() const { return design_; }
    const std::string& FocusedControl() const { return focus_; }
    int TimesShown() const { return timesShown_; }
    bool IsModal() const { return modal_; }
    // Expires when the form is unloaded.
    std::weak_ptr<const int> Lifetime() const { return lifetime_; }
    // The frame a control was placed in ("" when on the form itself).
    std::string ParentOf(const std::string& controlName) const;
    const std::vector<ImageSpec>& Images() const { return images_; }
    const std::vector<LineSpec>& Lines() const { return lines_; }
    // The control of that name and kind; throws std::out_of_range when there is none.
    template <typename T>
    T& Get(const std::string& name) const {
        auto it = controls_.find(name);
        if (it == controls_.end()) throw std::out_of_range("no control named " + name);
        auto* control = dynamic_cast<T*>(it->second.get());
        if (!control) throw std::out_of_range("control " + name + " is of another kind");
        return *control;
    }

    // Acting as the user.
    void ClickSurface();
    void PressKey(int keyAscii);
    // Enter presses the focused button, else the default button; Esc presses the cancel button.
    // A disabled button is not pressed.
    void PressEnter();
    void PressEscape();
    void PressCloseBox();
    // The time of every timer's interval has passed.
    void ElapseTimers();

private:
    struct AnyControl {
        virtual ~AnyControl() = default;
    };
    template <typename T>
    struct Held : AnyControl, T {
        using T::T;
    };
    template <typename T, typename... Args>
    T& Hold(const std::string& name, Frame* frame, Args&&... args);

    MemoryFormsRuntime& runtime_;
    FormSpec design_;
    std::string caption_;
    std::string focus_;
    bool visible_ = false;
    bool modal_ = false;
    int timesShown_ = 0;
    std::map<std::string, std::unique_ptr<AnyControl>> controls_;
    std::map<std::string, std::string> parents_;
    std::vector<ImageSpec> images_;
    std::vector<LineSpec> lines_;
    // Held while the form is loaded, so a loop over its controls sees a handler unload it.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

// The forms run time for headless tests: forms are found by name, time is only counted, and
// what a modal form does while it is open is scripted by the test.
class MemoryFormsRuntime : public FormsRuntime {
public:
    std::unique_ptr<Form> CreateForm(const FormSpec& design) override;
    float TwipsPerPixelX() const override { return twipsPerPixelX_; }
    void Sleep(int milliseconds) override;
    void SetTaskVisible(bool visible) override { taskVisible_ = visible; }
    void End() override { ended_ = true; }
    bool HasEnded() const override { return ended_; }

    void SetTwipsPerPixelX(float twips) { twipsPerPixelX_ = twips; }
    // The loaded form of that name, or nullptr.
    MemoryForm* Find(const std::string& name) const;
    MemoryForm& Get(const std::string& name) const;
    const std::vector<int>& Sleeps() const { return sleeps_; }
    bool TaskVisible() const { return taskVisible_; }
    // Runs while a form is shown modally, as the user would act on it; when it is unset, or
    // returns with the form still open, ShowModal returns at once.
    std::function<void(MemoryForm&)> WhileModal;
    // Runs after every Sleep, so a test can see the state part-way through a wait.
    std::function<void(int totalSlept)> AfterSleep;

private:
    friend class MemoryForm;
    void Forget(MemoryForm* form);

    std::vector<MemoryForm*> live_;
    float twipsPerPixelX_ = 15.0f;
    int slept_ = 0;
    std::vector<int> sleeps_;
    bool taskVisible_ = true;
    bool ended_ = false;
};

}  // namespace ostrevane
