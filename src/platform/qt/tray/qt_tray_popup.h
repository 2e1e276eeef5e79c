#pragma once

#include <QPointer>

class QMenu;

namespace ostrevane {

class PopupChooser;
class QtFormsRuntime;
class QtMenu;

// Shows a tray form's popup and returns when it closes, the chosen item's Click run: at the
// pointer, or (asWindow) as a window of its own chosen with the keyboard.
class QtTrayPopup {
public:
    QtTrayPopup(QtFormsRuntime& runtime, bool asWindow) : runtime_(runtime), asWindow_(asWindow) {}

    void Show(QtMenu& menu);
    // The popup's window while it is shown as one, else nullptr.
    PopupChooser* OpenChooser() const;

private:
    void ChooseInWindow(QMenu& popup);

    QtFormsRuntime& runtime_;
    bool asWindow_;
    QPointer<PopupChooser> chooser_;
};

}  // namespace ostrevane
