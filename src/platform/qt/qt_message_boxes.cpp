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

// The most characters a line of a box shows. A longer one is shortened before it is ever laid
// out: a name from a hand-edited list may have megabytes, which Qt takes minutes to lay out.
constexpr qsizetype kLongestLine = 2000;
// A line is not shortened below this many characters to make the text fit.
constexpr qsizetype kShortestLine = 80;
// Nor are there fewer lines than this, the ellipsis line among them.
constexpr qsizetype kFewestLines = 3;
// The room the window manager's title bar and frame take, besides the box itself.
constexpr int kWindowFrame = 64;

const QChar kEllipsis(0x2026);

// `text` with its middle given way to an ellipsis so that it keeps `keep` characters, never
// half of one outside the first plane.
QString ElidedMiddle(const QString& text, qsizetype keep) {
    if (text.size() <= keep) return text;
    qsizetype head = keep / 2;
    qsizetype tail = keep - head;
    if (head > 0 && text[head - 1].isHighSurrogate()) --head;
    if (tail > 0 && text[text.size() - tail].isLowSurrogate()) --tail;
    return text.left(head) + kEllipsis + text.right(tail);
}

// The prompt as the box shows it: at most `lines` lines (the middle ones give way to a line
// with an ellipsis), each of at most `keep` characters, and no word wider than `width`
// pixels, since a label breaks a line only between words.
QString Shortened(const QStringList& prompt, qsizetype keep, qsizetype lines,
                  const QFontMetrics& metrics, int width) {
    QStringList shown = prompt;
    if (shown.size() > lines) {
        const qsizetype head = lines / 2;
        const qsizetype tail = lines - 1 - head;
        shown = prompt.mid(0, head);
        shown.append(QString(kEllipsis));
        shown += prompt.mid(prompt.size() - tail);
    }
    for (QString& line : shown) {
        QStringList words = ElidedMiddle(line, keep).split(QLatin1Char(' '));
        for (QString& word : words) {
            if (metrics.horizontalAdvance(word) > width) {
                word = metrics.elidedText(word, Qt::ElideMiddle, width);
            }
        }
        line = words.join(QLatin1Char(' '));
    }
    return shown.join(QLatin1Char('\n'));
}

// Sets the box's text: the whole prompt when the box then fits the screen's work area, else the
// longest that does, shortened first in its long lines and then in its number of lines, so that
// the buttons always show.
void SetFittingText(QMessageBox& box, const QString& prompt) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!label || !screen || !box.layout()) {
        box.setText(prompt);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QFontMetrics metrics(label->font());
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
    const int textHeight = area.height() - belowText - kWindowFrame;
    // The label's own wrapping is measured with word wrap on, as Qt's box shows a long text.
    label->setWordWrap(true);
    const QStringList lines = prompt.split(QLatin1Char('\n'));
    qsizetype longest = 0;
    for (const QString& line : lines) longest = std::max(longest, line.size());
    const auto text = [&](qsizetype keep, qsizetype count) {
        return Shortened(lines, keep, count, metrics, textWidth);
    };
    const auto fits = [&](const QString& shown) {
        box.setText(shown);
        WidenToLongestLine(*label, textWidth);
        return label->heightForWidth(label->minimumWidth()) <= textHeight;
    };
    // The largest value in [low, high] for which `fitsWith` holds; `low` when none does.
    const auto largest = [](qsizetype low, qsizetype high, const auto& fitsWith) {
        while (low < high) {
            const qsizetype middle = low + (high - low + 1) / 2;
            if (fitsWith(middle)) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return low;
    };
    const qsizetype keepAll = std::min(longest, kLongestLine);
    QString shown = text(keepAll, lines.size());
    if (!fits(shown)) {
        const qsizetype shortest = std::min(keepAll, kShortestLine);
        const qsizetype keep =
            largest(shortest, keepAll, [&](qsizetype k) { return fits(text(k, lines.size())); });
        qsizetype count = lines.size();
        if (!fits(text(keep, count))) {
            count = largest(std::min(count, kFewestLines), count - 1,
                            [&](qsizetype n) { return fits(text(keep, n)); });
        }
        shown = text(keep, count);
    }
    label->setWordWrap(wrapped);
    box.setText(shown);
    WidenToLongestLine(*label, textWidth);
}

// A title as wide as the box may be, shortened in its middle: the window manager shows a title
// of the whole path (a launch error's) in one line.
QString FittingTitle(const QString& title) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return title;
    const QString shown = ElidedMiddle(title, kLongestLine);
    return QFontMetrics(QApplication::font())
        .elidedText(shown, Qt::ElideMiddle, BoxLimit(screen->availableGeometry()));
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
    box->setTextFormat(Qt::PlainText);  // a path or a name must never be read as markup
    const QString text = QString::fromStdString(prompt);
    box->setWindowTitle(FittingTitle(QString::fromStdString(title.value_or(applicationTitle_))));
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
    SetFittingText(*box, text);
    // Ctrl+C copies the whole prompt, however much of it the box shows, so that a path or a
    // reason it names can be passed on as it stands. The shortcut is the box's child and goes
    // with it.
    QMessageBox* shown = box.data();
    QObject::connect(new QShortcut(QKeySequence::Copy, shown), &QShortcut::activated, shown,
                     [text] { QGuiApplication::clipboard()->setText(text); });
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
