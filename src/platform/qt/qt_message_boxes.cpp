#include "platform/qt/qt_message_boxes.h"

#include <QMessageBox>
#include <QString>

namespace ostrevane {

QtMessageBoxes::QtMessageBoxes(std::string applicationTitle)
    : applicationTitle_(std::move(applicationTitle)) {}

int QtMessageBoxes::MsgBox(const std::string& prompt, int buttons,
                           const std::optional<std::string>& title) {
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);  // a path or a name must never be read as markup
    box.setText(QString::fromStdString(prompt));
    box.setWindowTitle(QString::fromStdString(title.value_or(applicationTitle_)));
    switch (buttons) {
        case vbOKCancelQuestion:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case vbExclamation:
            box.setIcon(QMessageBox::Warning);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    // The close box and Esc finish the dialog with the escape button: Cancel where there is
    // one. A box with OK alone has nothing else to answer.
    const int pressed = box.exec();
    return pressed == QMessageBox::Ok ? vbOK : vbCancel;
}

}  // namespace ostrevane
