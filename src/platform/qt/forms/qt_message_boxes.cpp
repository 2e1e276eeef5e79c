#include "platform/qt/forms/qt_message_boxes.h"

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
#include <string>

#include "platform/shared/fitting_text.h"

namespace ostrevane {

namespace {

// The part of the screen's width a box may take before it wraps its lines, as on Windows.
constexpr int kWidthEighths = 5;

// Qt's box never grows wider than this; a label held wider would be clipped.
int QtHardLimit(int screenWidth) {
    return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
}

// The widest the box may be: five eighths of the work area, within Qt's own limit.
int BoxLimit(const QRect& area) {
    return std::min(area.width() * kWidthEighths / 8, QtHardLimit(area.width()));
}

// Qt's box wraps every text at about 500 pixels, even a line its author broke on purpose. The
// prompt's label is held as wide as its longest line, up to five eighths of the screen less
// the room the icon and margins take beside it; only a line longer than that wraps.
void WidenToLongestLine(QLabel& label, int widest) {
    const QFontMetrics metrics(label.font());
    int longest = 0;
    for (const QString& line : label.text().split(QLatin1Char('\n'))) {
        // A line's layout may take a pixel or two more than its advance.
        longest = std::max(longest, metrics.horizontalAdvance(line) + 2);
    }
    label.setMinimumWidth(std::min(longest, widest));
}

// The room the window manager's title bar and frame take, besides the box itself.
constexpr int kWindowFrame = 64;

// UTF-8 text measured in a font against a width.
class Utf8Room : public TextRoom {
public:
    Utf8Room(const QFont& font, int width) : metrics_(font), width_(width) {}
    bool Fits(const std::string& text) const override {
        return metrics_.horizontalAdvance(QString::fromStdString(text)) <= width_;
    }
    std::string Narrowed(const std::string& word) const override {
        const QString text = QString::fromStdString(word);
        if (metrics_.horizontalAdvance(text) <= width_) return word;
        return metrics_.elidedText(text, Qt::ElideMiddle, width_).toStdString();
    }
    // A character starts at any byte but a continuation byte.
    std::size_t CharacterStart(const std::string& text, std::size_t at, bool up) const override {
        const auto continues = [&](std::size_t i) {
            return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        };
        while (continues(at) && (up || at > 0)) up ? ++at : --at;
        return at;
    }
    const char* Ellipsis() const override { return "\xe2\x80\xa6"; }

private:
    QFontMetrics metrics_;
    int width_;
};

// The box's label, as wide as it may be: whether the box fits the work area with a text.
class LabelRoom : public Utf8Room {
public:
    LabelRoom(QMessageBox& box, QLabel& label, int width, int height)
        : Utf8Room(label.font(), width), box_(box), label_(label), width_(width), height_(height) {}
    bool Fits(const std::string& text) const override {
        box_.setText(QString::fromStdString(text));
        WidenToLongestLine(label_, width_);
        return label_.heightForWidth(label_.minimumWidth()) <= height_;
    }

private:
    QMessageBox& box_;
    QLabel& label_;
    int width_;
    int height_;
};

// Sets the box's text: the whole prompt when the box then fits the screen's work area, else the
// longest that does, so that the buttons always show.
void SetFittingText(QMessageBox& box, const std::string& prompt) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!label || !screen || !box.layout()) {
        box.setText(QString::fromStdString(prompt));
        return;
    }
    const QRect area = screen->availableGeometry();
    // The room the icon, the margins and the buttons take: below a text of one line, and beside
    // one of a single line wider than the buttons.
    const bool wrapped = label->wordWrap();
    label->setWordWrap(false);
    box.setText(QStringLiteral(" "));
    box.layout()->activate();
    const int belowText = box.sizeHint().height() - label->sizeHint().height();
    box.setText(QString(100, QLatin1Char('M')));
    box.layout()->activate();
    const int besideText =
        std::max(0, box.layout()->totalMinimumSize().width() - label->minimumSizeHint().width());
    const int textWidth = BoxLimit(area) - besideText;
    // The label's own wrapping is measured with word wrap on, as Qt's box shows a long text.
    label->setWordWrap(true);
    const LabelRoom room(box, *label, textWidth, area.height() - belowText - kWindowFrame);
    const QString shown = QString::fromStdString(FittingText(prompt, room));
    label->setWordWrap(wrapped);
    box.setText(shown);
    WidenToLongestLine(*label, textWidth);
}

// A title as wide as the box may be, shortened in its middle: the window manager shows a title
// of the whole path (a launch error's) in one line.
QString FittingTitle(const std::string& title) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return QString::fromStdString(title);
    const Utf8Room room(QApplication::font(), BoxLimit(screen->availableGeometry()));
    return QString::fromStdString(room.Narrowed(ElidedMiddle(title, kLongestLine, room)));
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
    box->setWindowTitle(FittingTitle(title.value_or(applicationTitle_)));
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
    // After the icon and the buttons, which take their room beside and below the text.
    SetFittingText(*box, prompt);
    // Ctrl+C copies the whole prompt, however much of it the box shows, so that a path or a
    // reason it names can be passed on as it stands. The shortcut is the box's child and goes
    // with it.
    QMessageBox* shown = box.data();
    QObject::connect(
        new QShortcut(QKeySequence::Copy, shown), &QShortcut::activated, shown,
        [text = QString::fromStdString(prompt)] { QGuiApplication::clipboard()->setText(text); });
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
