#pragma once

#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;

namespace ostrevane {

// A popup menu's items in a small window of their own, chosen with the keyboard. A Wayland
// client may open a popup only from a click or key on one of its own windows, and a program that
// lives in the tray has none under the pointer: there the popup is shown this way.
//
// The window lists the menu's shown items in order, separators left out and access-key marks
// dropped, the default item in bold. Typing narrows the list to the items whose text holds what
// was typed; Up, Down, Page Up and Page Down move, Enter or a click chooses, Esc or leaving the
// window closes it with nothing chosen.
class PopupChooser : public QWidget {
public:
    explicit PopupChooser(QMenu& menu);
    ~PopupChooser() override;

    // Shows the window near the centre of the screen and waits in a local event loop until it
    // closes (also when the application is told to quit). Returns the chosen item's action, or
    // nullptr when nothing was chosen or the action has gone meanwhile.
    QAction* Choose();

    // The items the list shows now, and the one Enter would choose ("" for none).
    QStringList ShownItems() const;
    QString CurrentItem() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Refill(const QString& filter);
    void ChooseCurrent();
    void Finish();

    QLineEdit* filter_;
    QListWidget* list_;
    QList<QPointer<QAction>> actions_;  // the menu's shown items, in order
    QPointer<QAction> defaultAction_;
    QPointer<QAction> chosen_;
    QEventLoop loop_;
    bool wasActive_ = false;
};

}  // namespace ostrevane
