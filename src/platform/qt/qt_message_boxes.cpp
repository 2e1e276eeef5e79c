#include "platform/qt/qt_message_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QString>
#include <algorithm>

namespace ostrevane {

namespace {

// The part of the screen's width a box may take before it wraps its lines, as on Windows.
constexpr int kWidthEighths = 5;

// Qt's box never grows wider than this; a label held wider would be clipped.
int QtHardLimit(int screenWidth) {
    return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
}

// Qt's box wraps every text at about 500 pixels, even a line its author broke on purpose. The
// prompt's label is held as wide as its longest line, up to five eighths of the screen less
// the room the icon and margins take; only a line longer than that wraps.
void WidenToLongestLine(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!label || !screen || !box.layout()) return;
    const int screenWidth = screen->availableGeometry().width();
    const int boxLimit = std::min(screenWidth * kWidthEighths / 8, QtHardLimit(screenWidth));
    box.layout()->activate();
    const int besideLabel =
        std::max(0, box.layout()->totalMinimumSize().width() - label->minimumSizeHint().width());
    const QFontMetrics metrics(label->font());
    int longest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n'))) {
        // A line's layout may take a pixel or two more than its advance.
        longest = std::max(longest, metrics.horizontalAdvance(line) + 2);
    }
    label->setMinimumWidth(std::min(longest, boxLimit - besideLabel));
}

}  // namespace

QtMessageBoxes::QtMessageBoxes(std::string applicationTitle)
    : applicationTitle_(std::move(applicationTitle)) {}

int QtMessageBoxes::MsgBox(const std::string& prompt, int buttons,
                           const std::optional<std::string>& title) {
    // The box belongs to the program's active window, the form that shows it: it stays above
    // that form, is not listed in the task bar, and the focus goes back to the form when it
    // closes. With none of the program's windows active it has no owner.
    QPointer<QWidget> owner = QApplication::activeWindow();
    if (owner && !owner->isVisible()) owner = nullptr;  // a form being unloaded
    // Made on the heap: should the owner go while the box is open, the box goes with it.
    QPointer<QMessageBox> box = new QMessageBox(owner);
    // A box of its own is an ordinary window: on X11 Qt makes a dialog with no owner transient
    // for its hidden leader window, which window managers reject as invalid.
    if (!owner) {
        box->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint);
    }
    box->setTextFormat(Qt::PlainText);  // a path or a name must never be read as markup
    box->setText(QString::fromStdString(prompt));
    box->setWindowTitle(QString::fromStdString(title.value_or(applicationTitle_)));
    switch (buttons) {
        case vbOKCancelQuestion:
            box->setIcon(QMessageBox::Question);
            box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box->setDefaultButton(QMessageBox::Ok);
            box->setEscapeButton(QMessageBox::Cancel);
            break;
        case vbExclamation:
            box->setIcon(QMessageBox::Warning);
            box->setStandardButtons(QMessageBox::Ok);
            break;
        default:
            box->setIcon(QMessageBox::NoIcon);
            box->setStandardButtons(QMessageBox::Ok);
            break;
    }
    WidenToLongestLine(*box);
    // Ctrl+C copies the box's text, so that a path or a reason it names can be passed on as it
    // stands. The shortcut is the box's child and goes with it.
    QMessageBox* shown = box.data();
    QObject::connect(new QShortcut(QKeySequence::Copy, shown), &QShortcut::activated, shown,
                     [shown] { QGuiApplication::clipboard()->setText(shown->text()); });
    // The close box and Esc finish the dialog with the escape button: Cancel where there is
    // one. A box with OK alone has nothing else to answer. A box whose loop the program's end
    // left (or that went with its owner) has no button clicked: it answers Cancel.
    const int pressed = box->exec();
    const bool answered = box && box->clickedButton() != nullptr;
    delete box.data();
    if (owner && owner->isVisible()) owner->activateWindow();
    if (!answered) return vbCancel;
    return pressed == QMessageBox::Ok ? vbOK : vbCancel;
}

}  // namespace ostrevane
