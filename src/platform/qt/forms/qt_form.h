#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/shared/event_gate.h"

namespace ostrevane {

class QtFormsRuntime;

// The window of a form: reports the user's clicks on its own surface, character keys and the
// close box, and leaves closing to the form that owns it.
class FormWindow : public QDialog {
public:
    FormWindow(EventGate gate, Form& form, bool keyPreview);
    void SetDefaultButton(QPushButton* button) { defaultButton_ = button; }
    void SetCancelButton(QPushButton* button) { cancelButton_ = button; }
    // Keeps a control's mouse clicks from reaching the form's surface.
    void ShieldClicks(QWidget* control);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool RaiseKeyPress(QKeyEvent* event);
    void PressEnter();

    EventGate gate_;
    Form& form_;
    bool keyPreview_;
    bool pressedOnSurface_ = false;
    QPointer<QPushButton> defaultButton_;
    QPointer<QPushButton> cancelButton_;
};

class QtForm : public Form {
public:
    QtForm(QtFormsRuntime& runtime, const FormSpec& design);
    // Unloads the form: no event of it follows, and Qt deletes the window once control is back
    // in the event loop, so a form may be unloaded from inside one of its own handlers.
    ~QtForm() override;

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

    // The window itself, for tests and screenshots.
    QWidget* Window() const { return window_; }

private:
    // The window's flags for the design; `owned`: shown with one of the program's windows as
    // its owner.
    Qt::WindowFlags WindowFlags(bool owned) const;
    // What the controls stand on: the window, or the part of it below a title bar of its own.
    QWidget* Surface() const;
    QWidget* ParentFor(Frame* frame) const;
    void Place(QWidget* widget, const TwipsRect& rect, Frame* frame, const std::string& name);
    void SetTabIndex(QWidget* widget, int tabIndex);
    void PrepareToShow();
    void BringToFront();
    void NameControlsByTheirLabels();

    QtFormsRuntime& runtime_;
    FormSpec design_;
    std::shared_ptr<bool> loaded_;
    QPointer<FormWindow> window_;
    bool drawsTitleBar_ = false;
    QPointer<QWidget> surface_;
    std::vector<std::unique_ptr<Label>> labels_;
    std::vector<std::unique_ptr<CommandButton>> buttons_;
    std::vector<std::unique_ptr<TextBox>> textBoxes_;
    std::vector<std::unique_ptr<ListBox>> listBoxes_;
    std::vector<std::unique_ptr<ComboBox>> comboBoxes_;
    std::vector<std::unique_ptr<Frame>> frames_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<FileOpenDialog>> dialogs_;
    std::map<std::string, QPointer<QWidget>> widgets_;
    std::multimap<int, QPointer<QWidget>> tabOrder_;
    std::vector<std::pair<QPointer<QLabel>, std::string>> namingLabels_;  // label, its control
    std::string focusControl_;
    bool prepared_ = false;
};

}  // namespace ostrevane
