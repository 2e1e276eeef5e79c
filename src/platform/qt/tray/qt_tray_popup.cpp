#include "platform/qt/tray/qt_tray_popup.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/tray/qt_menu.h"
#include "platform/qt/tray/qt_popup_chooser.h"

namespace ostrevane {

// A command chosen from the popup runs inside exec and may unload the tray form (Exit),
// destroying its window and the menu: nothing of theirs is touched after it.
void QtTrayPopup::Show(QtMenu& menu) {
    if (asWindow_) {
        // The window lists every item: it is given the menu that holds them all.
        if (QMenu* whole = menu.Widget()) ChooseInWindow(*whole);
        return;
    }
    const QPoint at = QCursor::pos();
    QPointer<QMenu> widget = menu.PreparePopup(at);
    if (!widget) return;
    widget->exec(at);
    if (runtime_.HasEnded()) return;
    // The popup's window is not kept while the program idles in the tray. Its fonts are: made
    // again for every popup (the font match, the glyphs, the shaping), they took most of the time
    // from the button's release to the popup on screen, for the two faces of one size it holds.
    if (widget) ReleaseMenuWindow(*widget);
}

// The popup's items in a window of their own. The chosen item's command runs after the window
// has gone, as the last thing here: it may unload the tray form and the menu with it.
void QtTrayPopup::ChooseInWindow(QMenu& popup) {
    if (chooser_) {
        // Asked again while it is open (a second press of the shortcut): it comes to the front.
        chooser_->raise();
        chooser_->activateWindow();
        return;
    }
    QPointer<QAction> chosen;
    {
        PopupChooser chooser(popup);
        chooser_ = &chooser;
        chosen = chooser.Choose();
    }
    if (runtime_.HasEnded()) return;
    runtime_.ReleaseMemoryWhenNoFormIsShown();
    if (chosen) chosen->trigger();
}

PopupChooser* QtTrayPopup::OpenChooser() const { return chooser_.data(); }

}  // namespace ostrevane
