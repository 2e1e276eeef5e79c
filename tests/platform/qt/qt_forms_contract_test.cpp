// The forms contract over the in-memory stand-in and the Qt layer, offscreen.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "platform/contracts/forms_contract.h"
#include "platform/qt/forms/qt_form.h"
#include "platform/qt/forms/qt_forms_runtime.h"

namespace ostrevane::forms_contract {
namespace {

// The Qt layer: the user's acts are Qt's input events on the form's widgets.
class QtFormsLayer {
public:
    static constexpr const char* kName = "Qt";
    FormsRuntime& Runtime() { return runtime_; }
    // The cast is unchecked, so the form must be one that a Qt runtime created.
    static QWidget* Window(Form& form) { return static_cast<QtForm&>(form).Window(); }
    template <typename Widget = QWidget>
    static Widget* Child(Form& form, const std::string& name) {
        // The search goes through nested children too, so a control inside a frame is found; a
        // widget of another type than asked for counts as missing.
        auto* child = Window(form)->findChild<Widget*>(QString::fromStdString(name));
        if (child == nullptr) throw std::out_of_range("no widget named " + name);
        return child;
    }
    void ClickSurface(Form& form) {
        QWidget* window = Window(form);
        // The click goes straight to the window, 5 pixels in from its bottom right corner: in a
        // 200 by 100 window, at (195, 95).
        QTest::mouseClick(window, Qt::LeftButton, {},
                          QPoint(window->width() - 5, window->height() - 5));
    }
    void ClickControl(Form& form, const std::string& name) {
        QTest::mouseClick(Child(form, name), Qt::LeftButton);
    }
    // The widget lingers until Qt deletes it; a click on it then must reach no handler.
    std::function<void()> ButtonClicker(Form& form, const std::string& name) {
        // The pointer turns null when Qt deletes the button, so the returned function may be
        // called even after the form is gone.
        QPointer<QPushButton> button = Child<QPushButton>(form, name);
        return [button] {
            if (button) button->click();
        };
    }
    WindowProbe WindowOf(Form& form) {
        QPointer<QWidget> window = Window(form);
        // A hidden window answers false, then true; a deleted one answers false to both.
        return {[window] { return window && window->isVisible(); },
                [window] { return !window.isNull(); }};
    }
    // The window system's close request arrives through the window's handle.
    void PressCloseBox(Form& form) { Window(form)->windowHandle()->close(); }
    bool HasFocus(Form& form, const std::string& name) {
        // Qt reports no focus widget while the program has no active window, so activation is
        // awaited first.
        return QTest::qWaitForWindowActive(Window(form)) &&
               QApplication::focusWidget() == Child(form, name);
    }
    void PressEnter(Form&, bool keypad) {
        // The key goes to whichever widget has the focus, so one must have it before this call.
        QTest::keyClick(QApplication::focusWidget(), keypad ? Qt::Key_Enter : Qt::Key_Return);
    }
    void PressEscape(Form&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }
    // Waiting this way keeps the event loop running, so timers fire meanwhile.
    void Pass(Form&, milliseconds time) { QTest::qWait(static_cast<int>(time.count())); }
    bool PassUntil(Form&, const std::function<bool()>& done) {
        // Gives up after 10 seconds and returns false.
        return QTest::qWaitFor(done, 10000);
    }
    FontSpec FontOf(Form& form, const std::string& name) {
        const QFont font = Child(form, name)->font();
        return {font.family().toStdString(), static_cast<float>(font.pointSizeF()), font.bold()};
    }
    void TypeAtEnd(Form& form, const std::string& name, const std::string& text) {
        auto* edit = Child<QLineEdit>(form, name);
        // Moves the cursor without selecting, so typing adds to the text instead of replacing a
        // selection.
        edit->end(false);
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    void SelectRow(Form& form, const std::string& name, int row) {
        auto* rows = Child<QListWidget>(form, name);
        // A list takes its mouse input on the viewport, and the item's rectangle is in the
        // viewport's coordinates.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualItemRect(rows->item(row)).center());
    }

private:
    QtFormsRuntime runtime_{QIcon()};
};

using Layers = testing::Types<MemoryFormsLayer, QtFormsLayer>;
INSTANTIATE_TYPED_TEST_SUITE_P(Linux, FormsContract, Layers, ImplementationName);

}  // namespace
}  // namespace ostrevane::forms_contract
