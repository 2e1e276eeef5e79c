/*
 * Implements forms and controls without a screen: a test's call changes the control's state and
 * then raises the matching handler synchronously. A form owns its controls by name and registers
 * itself with the runtime for as long as it exists, which lets tests find it there. Since a
 * handler or script may destroy the control or form it came from, the code stores state first and
 * afterwards either touches no member or checks the form's lifetime.
 */
#include "platform/memory/memory_forms.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ostrevane {

namespace {
// Handlers are called through a copy, so a handler may destroy the control that raised it.
void Raise(const std::function<void()>& handler) {
    if (auto copy = handler) copy();
}
}  // namespace

// The other members read design_, not the parameter, which has been moved from; design_ must
// therefore stay declared first.
MemoryLabel::MemoryLabel(LabelSpec design)
    : design_(std::move(design)),
      caption_(design_.caption),
      left_(static_cast<float>(design_.rect.left)),
      top_(static_cast<float>(design_.rect.top)),
      fontSize_(design_.font.size) {}

void MemoryButton::Press() {
    if (!enabled_) throw std::logic_error("button " + design_.name + " is disabled");
    Raise(Click);
}

void MemoryTextBox::SetText(const std::string& text) {
    // Setting the same text raises no Change, so a handler that writes the current text back does
    // not recurse.
    if (text == text_) return;
    text_ = text;
    Raise(Change);
}

void MemoryListBox::Clear() {
    rows_.clear();
    selected_ = -1;
}

std::string MemoryListBox::List(int row) const {
    if (row < 0 || row >= ListCount()) return {};
    return rows_[static_cast<size_t>(row)];
}

// Raises Click even when the row is already selected, whereas SetListIndex does not raise it.
void MemoryListBox::SelectRow(int row) {
    if (row < 0 || row >= ListCount()) throw std::out_of_range("no such row");
    selected_ = row;
    Raise(Click);
}

void MemoryComboBox::SetListIndex(int row) {
    const int rows = static_cast<int>(design_.items.size());
    // With three items, rows 0 to 2 are kept, while 3 or -1 clears the selection.
    selected_ = (row >= 0 && row < rows) ? row : -1;
}

void MemoryTimer::Elapse() {
    if (enabled_ && interval_ > 0) Raise(Tick);
}

void MemoryFileOpenDialog::ShowOpen() {
    ++shown_;
    if (choices_.empty()) return;  // cancelled
    // Taken off the queue before it runs, so a ShowOpen inside the script gets the next choice
    // instead of this one.
    Choice choice = std::move(choices_.front());
    choices_.pop_front();
    // The script may end the program or unload the form; nothing of this dialog is touched
    // afterwards then, as none of a Qt dialog is once its loop has been left.
    if (choice.whileOpen) {
        choice.whileOpen();
        return;
    }
    // On cancel the previous fileName_ stays, so FileName() can still return an earlier choice.
    if (choice.file) fileName_ = *choice.file;
}

MemoryForm::MemoryForm(MemoryFormsRuntime& runtime, FormSpec design)
    : runtime_(runtime), design_(std::move(design)), caption_(design_.caption) {
    // A plain pointer is registered, so the destructor must take it out again and the runtime must
    // outlive the form.
    runtime_.live_.push_back(this);
}

MemoryForm::~MemoryForm() {
    lifetime_.reset();
    runtime_.Forget(this);
}

template <typename T, typename... Args>
T& MemoryForm::Hold(const std::string& name, Frame* frame, Args&&... args) {
    auto held = std::make_unique<Held<T>>(std::forward<Args>(args)...);
    T& control = *held;
    // The reference stays valid because the map owns a separate heap object; adding a second
    // control under the same name destroys the first.
    controls_[name] = std::move(held);
    std::string parent;
    if (frame) {
        for (const auto& [frameName, candidate] : controls_) {
            // A cross-cast: Held<T> derives from both AnyControl and T, so the Frame part can be
            // compared with the caller's pointer.
            if (dynamic_cast<Frame*>(candidate.get()) == frame) parent = frameName;
        }
    }
    parents_[name] = parent;
    return control;
}

Label& MemoryForm::AddLabel(const LabelSpec& design, Frame* frame) {
    return Hold<MemoryLabel>(design.name, frame, design);
}
CommandButton& MemoryForm::AddButton(const ButtonSpec& design, Frame* frame) {
    return Hold<MemoryButton>(design.name, frame, design);
}
TextBox& MemoryForm::AddTextBox(const TextBoxSpec& design, Frame* frame) {
    return Hold<MemoryTextBox>(design.name, frame, design);
}
ListBox& MemoryForm::AddListBox(const ListBoxSpec& design, Frame* frame) {
    return Hold<MemoryListBox>(design.name, frame, design);
}
ComboBox& MemoryForm::AddComboBox(const ComboBoxSpec& design, Frame* frame) {
    return Hold<MemoryComboBox>(design.name, frame, design);
}
Frame& MemoryForm::AddFrame(const FrameSpec& design) {
    return Hold<MemoryFrame>(design.name, nullptr, design);
}
Timer& MemoryForm::AddTimer(const std::string& name) { return Hold<MemoryTimer>(name, nullptr); }
FileOpenDialog& MemoryForm::AddFileOpenDialog(const std::string& name) {
    return Hold<MemoryFileOpenDialog>(name, nullptr);
}

std::string MemoryForm::ParentOf(const std::string& controlName) const {
    auto it = parents_.find(controlName);
    if (it == parents_.end()) throw std::out_of_range("no control named " + controlName);
    return it->second;
}

void MemoryForm::Show() {
    visible_ = true;
    ++timesShown_;
}

void MemoryForm::ShowModal() {
    visible_ = true;
    modal_ = true;
    ++timesShown_;
    // The script may unload (destroy) this form; nothing of it is touched afterwards.
    if (auto whileModal = runtime_.WhileModal) whileModal(*this);
}

void MemoryForm::ClickSurface() { Raise(Click); }

void MemoryForm::PressKey(int keyAscii) {
    if (auto handler = KeyPress) handler(keyAscii);
}

void MemoryForm::PressCloseBox() { Raise(CloseRequested); }

void MemoryForm::PressEnter() {
    // The button to press is found first: its handler may unload this form.
    MemoryButton* pressed = nullptr;
    const auto focused = controls_.find(focus_);
    if (focused != controls_.end()) pressed = dynamic_cast<MemoryButton*>(focused->second.get());
    for (const auto& [name, control] : controls_) {
        auto* button = dynamic_cast<MemoryButton*>(control.get());
        // A focused button wins even when disabled, so Enter then does nothing rather than
        // pressing the default button.
        if (pressed == nullptr && button != nullptr && button->Design().isDefault) pressed = button;
    }
    if (pressed != nullptr && pressed->Enabled()) pressed->Press();
}

void MemoryForm::PressEscape() {
    for (const auto& [name, control] : controls_) {
        auto* button = dynamic_cast<MemoryButton*>(control.get());
        if (button != nullptr && button->Design().isCancel) {
            if (button->Enabled()) button->Press();
            // Leaves at once, since Press may have destroyed the map being iterated.
            return;
        }
    }
}

void MemoryForm::ElapseTimers() {
    // Collected beforehand, so a timer that a handler adds does not elapse in this round.
    std::vector<MemoryTimer*> timers;
    for (const auto& [name, control] : controls_) {
        if (auto* timer = dynamic_cast<MemoryTimer*>(control.get())) timers.push_back(timer);
    }
    // A timer's handler may unload the form, and the other timers with it.
    const std::weak_ptr<const int> loaded = lifetime_;
    for (MemoryTimer* timer : timers) {
        if (loaded.expired()) return;
        timer->Elapse();
    }
}

std::unique_ptr<Form> MemoryFormsRuntime::CreateForm(const FormSpec& design) {
    return std::make_unique<MemoryForm>(*this, design);
}

void MemoryFormsRuntime::Sleep(int milliseconds) {
    slept_ += milliseconds;
    sleeps_.push_back(milliseconds);
    // Gets the running total: Sleep(100) then Sleep(50) passes 100, then 150.
    if (auto afterSleep = AfterSleep) afterSleep(slept_);
}

MemoryForm* MemoryFormsRuntime::Find(const std::string& name) const {
    // Searched from the newest, so of two loaded forms with one name the later created is found;
    // hidden forms count too.
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
        if ((*it)->Design().name == name) return *it;
    }
    return nullptr;
}

MemoryForm& MemoryFormsRuntime::Get(const std::string& name) const {
    MemoryForm* form = Find(name);
    if (!form) throw std::out_of_range("no loaded form named " + name);
    return *form;
}

void MemoryFormsRuntime::Forget(MemoryForm* form) {
    live_.erase(std::remove(live_.begin(), live_.end(), form), live_.end());
}

}  // namespace ostrevane
