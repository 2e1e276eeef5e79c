#include "platform/qt/tray/qt_popup_chooser.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/forms/qt_wayland_activation.h"

namespace ostrevane {
namespace {

constexpr int kShownRows = 12;  // rows seen at once; a longer list scrolls
constexpr int kNarrowest = 280;

// An item's text without its access-key marks: "&First" is "First", "&&" a literal "&".
QString WithoutAccessKeys(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (++i == text.size()) break;
        }
        plain += text[i];
    }
    return plain;
}

bool MovesInList(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown;
}

}  // namespace

PopupChooser::PopupChooser(QMenu& menu)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      filter_(new QLineEdit),
      list_(new QListWidget),
      defaultAction_(menu.defaultAction()) {
    setWindowTitle(QApplication::applicationName());
    for (QAction* action : menu.actions()) {
        if (action->isVisible() && !action->isSeparator()) actions_.append(action);
    }

    // A raised panel around the field and the list, since the window has no frame of its own.
    auto* panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->setSpacing(4);
    inner->addWidget(filter_);
    inner->addWidget(list_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    filter_->setPlaceholderText(QStringLiteral("Type to narrow the list"));
    filter_->installEventFilter(this);
    list_->setFocusPolicy(Qt::NoFocus);  // typing always reaches the field
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) { Refill(text); });
    connect(list_, &QListWidget::itemClicked, this, [this] { ChooseCurrent(); });
    Refill({});

    // Wide enough for the longest item, within half the screen; a dozen rows high. A fixed size
    // also makes tiling compositors float the window, as a dialog, rather than tile it.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QFontMetrics metrics(list_->font());
    // Room beside the text for the frames, the margins and a scroll bar.
    constexpr int kBesideText = 48;
    int widest = kNarrowest;
    for (int row = 0; row < list_->count(); ++row) {
        widest =
            std::max(widest, metrics.horizontalAdvance(list_->item(row)->text()) + kBesideText);
    }
    const int rowHeight = std::max(list_->sizeHintForRow(0), metrics.height());
    const int rows = std::clamp(static_cast<int>(actions_.size()), 4, kShownRows);
    const int width = std::min(widest, std::max(kNarrowest, area.width() / 2));
    // The field, the rows, and the frames and spacing of the panel and the list around them.
    const int height =
        filter_->sizeHint().height() + rows * rowHeight + 4 * list_->frameWidth() + 20;
    setFixedSize(width, std::min(height, area.height() - 40));
    // Honoured where the window system lets a client place its windows; a Wayland compositor
    // places it itself (sway and most others centre such a window).
    move(area.center() - rect().center());
}

PopupChooser::~PopupChooser() = default;

QAction* PopupChooser::Choose() {
    chosen_ = nullptr;
    show();
    raise();
    activateWindow();
    UseHandedOverActivation(this);
    filter_->setFocus();
    if (isVisible()) loop_.exec();
    hide();
    return chosen_.data();
}

QStringList PopupChooser::ShownItems() const {
    QStringList shown;
    for (int row = 0; row < list_->count(); ++row) shown << list_->item(row)->text();
    return shown;
}

QString PopupChooser::CurrentItem() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->text() : QString();
}

void PopupChooser::Refill(const QString& filter) {
    list_->clear();
    const QString wanted = filter.trimmed();
    for (qsizetype i = 0; i < actions_.size(); ++i) {
        const QAction* action = actions_[i];
        if (action == nullptr) continue;
        const QString text = WithoutAccessKeys(action->text());
        if (!text.contains(wanted, Qt::CaseInsensitive)) continue;
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, static_cast<int>(i));
        if (action == defaultAction_) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
}

void PopupChooser::ChooseCurrent() {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) return;
    chosen_ = actions_.value(item->data(Qt::UserRole).toInt());
    Finish();
}

void PopupChooser::Finish() {
    hide();
    loop_.quit();
}

bool PopupChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched != filter_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (MovesInList(key->key())) {
        // The field keeps the focus; the list moves its current row.
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
        QApplication::sendEvent(list_, &copy);
        return true;
    }
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ChooseCurrent();
            return true;
        case Qt::Key_Escape:
            Finish();
            return true;
        default:
            return false;
    }
}

void PopupChooser::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    // Another window took the focus: the choice was abandoned, as a popup closes on a click
    // elsewhere. A window that never had the focus stays until it is used or closed.
    if (isActiveWindow()) {
        wasActive_ = true;
    } else if (wasActive_ && isVisible()) {
        Finish();
    }
}

void PopupChooser::closeEvent(QCloseEvent* event) {
    event->ignore();  // the window is only hidden: Choose decides when it goes
    Finish();
}

}  // namespace ostrevane
