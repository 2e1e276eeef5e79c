#include "platform/qt/tray/qt_scrolling_popup.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace ostrevane {
namespace {

class ScrollingMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// How often a hovered scroll arrow moves the rows by one, as in Qt's own scrolling menu.
constexpr int kArrowTickMs = 50;

// The width of a row's text as the sum of its characters' advances, each measured once: no
// kerning and no shaping, so it is only an estimate, but it costs a table look-up per character
// where measuring the text costs a layout. It picks out the rows that may be the widest.
class TextWidthEstimate {
public:
    explicit TextWidthEstimate(const QFont& font) : metrics_(font) { ascii_.fill(-1); }

    int Width(const QString& text) {
        int width = 0;
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            char32_t c = text[i].unicode();
            if (c == u'&') {
                // An access-key mark takes no room; "&&" shows one ampersand.
                if (i + 1 < size && text[i + 1] == u'&') {
                    ++i;
                } else {
                    continue;
                }
            } else if (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            width += Advance(c);
        }
        return width;
    }

private:
    int Advance(char32_t c) {
        if (c < ascii_.size()) {
            int& advance = ascii_[c];
            if (advance < 0) advance = Measure(c);
            return advance;
        }
        auto found = others_.constFind(c);
        if (found == others_.cend()) found = others_.insert(c, Measure(c));
        return *found;
    }
    int Measure(char32_t c) const { return metrics_.horizontalAdvance(QString::fromUcs4(&c, 1)); }

    QFontMetrics metrics_;
    std::array<int, 128> ascii_{};
    QHash<char32_t, int> others_;
};

}  // namespace

void MakeMenuScroll(QMenu& menu) {
    auto* style = new ScrollingMenuStyle;
    style->setParent(&menu);
    menu.setStyle(style);
}

QtScrollingPopup::QtScrollingPopup() {
    MakeMenuScroll(*this);
    // The rows come collapsed: a separator at the window's edge is shown, as it is in the list.
    setSeparatorsCollapsible(false);
    arrowTimer_.setInterval(kArrowTickMs);
    connect(&arrowTimer_, &QTimer::timeout, this, [this] { Scroll(hoveredArrow_); });
}

void QtScrollingPopup::SetRows(QList<QAction*> rows, const QPoint& at) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    screen_ = screen ? screen->availableGeometry() : QRect();
    rows_ = std::move(rows);
    Layout(0);
}

void QtScrollingPopup::ReplaceRows(QList<QAction*> rows) {
    const int first = first_;
    rows_ = std::move(rows);
    Layout(first);
}

// Holds every row when they all fit on the screen; otherwise the window from `first` on, as
// wide as the widest row and exactly as tall as the screen allows.
void QtScrollingPopup::Layout(int first) {
    ensurePolished();
    arrowTimer_.stop();
    heights_.assign(rows_.size(), 0);
    clear();
    first_ = 0;
    last_ = -1;
    setContentsMargins(0, 0, 0, 0);
    setMinimumWidth(0);
    windowed_ = !Rows().AllFit();
    if (!windowed_) {
        addActions(rows_);
        last_ = RowCount() - 1;
        return;
    }
    setMinimumWidth(WidestRowsWidth());
    ShowWindow(Rows().From(first));
}

// The row's height as the menu lays it out (its items have no icons). The style makes a menu
// item's height from the font's and its own margins, never from the text's width, so the text is
// not measured here: laying out each row's text cost more than the rest of opening the popup,
// and the menu measures the shown rows' text once more anyway.
int QtScrollingPopup::RowHeight(int row) {
    int& height = heights_[static_cast<std::size_t>(row)];
    if (height != 0) return height;
    const QAction* action = rows_[row];
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    QSize size(2, 2);
    if (!action->isSeparator() || !action->text().isEmpty()) {
        size = QSize(0, std::max(option.fontMetrics.height(), fontMetrics().height()));
    }
    height =
        std::max(1, style()->sizeFromContents(QStyle::CT_MenuItem, &option, size, this).height());
    return height;
}

PopupRowLayout QtScrollingPopup::Rows() {
    return PopupRowLayout(
        RowCount(), [this](int row) { return RowHeight(row); },
        [this](bool above, bool below) { return RowsSpace(above, below); });
}

// The room for rows in a popup as tall as the screen allows, with the arrows that are shown.
int QtScrollingPopup::RowsSpace(bool arrowAbove, bool arrowBelow) const {
    QStyleOption option;
    option.initFrom(this);
    const QStyle* style = this->style();
    const int frame = style->pixelMetric(QStyle::PM_MenuPanelWidth, &option, this) +
                      style->pixelMetric(QStyle::PM_MenuVMargin, &option, this);
    const int desktopFrame = style->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, &option, this);
    const int styleExtra =
        style->sizeFromContents(QStyle::CT_Menu, &option, QSize(0, 0), this).height();
    const int arrow = style->pixelMetric(QStyle::PM_MenuScrollerHeight, &option, this);
    return screen_.height() - 2 * desktopFrame - 2 * frame - styleExtra - (arrowAbove ? arrow : 0) -
           (arrowBelow ? arrow : 0);
}

// Makes the menu hold rows [first, last]: the rows that leave and arrive are taken out and put
// in one by one, since the menu lays itself out again after each. The margins hold the arrows,
// and the bottom one also what is left under the last row, so the popup keeps the screen's
// height.
void QtScrollingPopup::ShowWindow(RowWindow window) {
    const auto [first, last] = window;
    if (first == first_ && last == last_) return;
    const bool above = first > 0;
    const bool below = last < RowCount() - 1;
    int used = 0;
    for (int row = first; row <= last; ++row) used += RowHeight(row);
    const int arrow = style()->pixelMetric(QStyle::PM_MenuScrollerHeight, nullptr, this);
    setContentsMargins(0, above ? arrow : 0, 0,
                       (below ? arrow : 0) + std::max(0, RowsSpace(above, below) - used));
    if (last < first_ || first > last_) {
        clear();
        addActions(rows_.mid(first, last - first + 1));
    } else {
        for (int row = first_; row < first; ++row) removeAction(rows_[row]);
        for (int row = last + 1; row <= last_; ++row) removeAction(rows_[row]);
        for (int row = first; row < first_; ++row) insertAction(rows_[first_], rows_[row]);
        for (int row = last_ + 1; row <= last; ++row) addAction(rows_[row]);
    }
    first_ = first;
    last_ = last;
    KeepOnScreen();
    update();
}

// The widest row's width, as the menu itself measures it: the rows whose estimate is highest
// are put in the menu on their own and the menu is asked its size. A row that turns out wider
// still widens the popup when it is scrolled in (KeepOnScreen keeps it on the screen).
int QtScrollingPopup::WidestRowsWidth() {
    TextWidthEstimate normal(font());
    QFont boldFont = font();
    boldFont.setBold(true);
    TextWidthEstimate bold(boldFont);
    std::vector<std::pair<int, int>> estimates;  // width, row
    estimates.reserve(rows_.size());
    for (int row = 0; row < RowCount(); ++row) {
        const QAction* action = rows_[row];
        if (action->isSeparator()) continue;
        TextWidthEstimate& estimate = action == defaultAction() ? bold : normal;
        estimates.emplace_back(estimate.Width(action->text()), row);
    }
    const std::vector<int> candidates = WidestCandidates(std::move(estimates));
    clear();
    for (const int row : candidates) addAction(rows_[row]);
    const int width = sizeHint().width();
    clear();
    return width;
}

void QtScrollingPopup::KeepOnScreen() {
    if (!isVisible()) return;
    const QRect shown = geometry();
    if (shown.right() > screen_.right()) {
        move(std::max(screen_.left(), shown.x() - (shown.right() - screen_.right())), shown.y());
    }
}

int QtScrollingPopup::CurrentRow() const {
    const QAction* active = activeAction();
    if (active == nullptr) return -1;
    for (int row = first_; row <= last_; ++row) {
        if (rows_[row] == active) return row;
    }
    return -1;
}

bool QtScrollingPopup::Selectable(int row) const {
    const QAction* action = rows_[row];
    return !action->isSeparator() && action->isVisible() &&
           (action->isEnabled() ||
            style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, this));
}

void QtScrollingPopup::keyPressEvent(QKeyEvent* event) {
    if (windowed_) {
        int key = event->key();
        if (key == Qt::Key_Tab) key = Qt::Key_Down;
        if (key == Qt::Key_Backtab) key = Qt::Key_Up;
        if (HandleNavigationKey(key) || HandleAccessKey(*event)) {
            event->accept();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

// The keys that move the selection, over all the rows; the window follows it.
bool QtScrollingPopup::HandleNavigationKey(int key) {
    PopupKey moved;
    switch (key) {
        case Qt::Key_Home:
            moved = PopupKey::Home;
            break;
        case Qt::Key_End:
            moved = PopupKey::End;
            break;
        case Qt::Key_PageDown:
            moved = PopupKey::PageDown;
            break;
        case Qt::Key_PageUp:
            moved = PopupKey::PageUp;
            break;
        case Qt::Key_Up:
            moved = PopupKey::Up;
            break;
        case Qt::Key_Down:
            moved = PopupKey::Down;
            break;
        default:
            return false;
    }
    const bool wrap = style()->styleHint(QStyle::SH_Menu_SelectionWrap, nullptr, this);
    const PopupSelection selection = MoveSelection(
        Rows(), {first_, last_}, CurrentRow(), moved, [this](int row) { return Selectable(row); },
        wrap);
    ShowWindow(selection.window);
    if (selection.row >= 0) setActiveAction(rows_[selection.row]);
    return true;
}

// An access key chooses its row wherever it is in the list, as Qt's menu does among the items
// it holds: the only row with that key is chosen at once; several are selected in turn.
bool QtScrollingPopup::HandleAccessKey(const QKeyEvent& event) {
    if (style()->styleHint(QStyle::SH_Menu_KeyboardSearch, nullptr, this)) return false;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if ((modifiers != Qt::NoModifier && modifiers != Qt::AltModifier &&
         modifiers != Qt::ShiftModifier) ||
        event.text().size() != 1) {
        return false;
    }
    const char16_t wanted = event.text().at(0).toUpper().unicode();
    const AccessKeyMatch match = FindAccessKey(
        RowCount(),
        [this](int row) -> char32_t {
            const QString text = rows_[row]->text();
            if (!text.contains(u'&')) return 0;
            return static_cast<char32_t>(QKeySequence::mnemonic(text)[0].toCombined() & 0xffff);
        },
        wanted, CurrentRow());
    if (match.row < 0) return false;
    if (match.row < first_ || match.row > last_) ShowWindow(Rows().Around(match.row));
    setActiveAction(rows_[match.row]);
    if (match.unique) {
        // Chosen as Enter chooses the selected item, so the menu closes as it always does.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QMenu::keyPressEvent(&enter);
    }
    return true;
}

void QtScrollingPopup::wheelEvent(QWheelEvent* event) {
    if (!windowed_ || !rect().contains(event->position().toPoint())) {
        QMenu::wheelEvent(event);
        return;
    }
    Scroll(event->angleDelta().y() > 0 ? Arrow::Up : Arrow::Down);
    event->accept();
}

// One row on, as long as there are rows that way.
void QtScrollingPopup::Scroll(Arrow arrow) {
    const RowWindow shown{first_, last_};
    const RowWindow next = Rows().Scrolled(shown, arrow == Arrow::Up ? -1 : 1);
    if (arrow == Arrow::None || next == shown) {
        arrowTimer_.stop();
        return;
    }
    ShowWindow(next);
}

QRect QtScrollingPopup::ArrowRect(Arrow arrow) const {
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    const int hmargin = style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this);
    const int vmargin = style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this);
    const int height = style()->pixelMetric(QStyle::PM_MenuScrollerHeight, nullptr, this);
    const int left = frame + hmargin;
    const int width = this->width() - 2 * left;
    if (arrow == Arrow::Up) return {left, frame + vmargin, width, height};
    return {left, this->height() - frame - vmargin - height, width, height};
}

// The arrow whose band across the popup, frame included, holds the point.
QtScrollingPopup::Arrow QtScrollingPopup::ArrowAt(const QPoint& position) const {
    if (!windowed_ || !rect().contains(position)) return Arrow::None;
    if (first_ > 0 && position.y() <= ArrowRect(Arrow::Up).bottom()) return Arrow::Up;
    if (last_ < RowCount() - 1 && position.y() >= ArrowRect(Arrow::Down).top()) {
        return Arrow::Down;
    }
    return Arrow::None;
}

void QtScrollingPopup::mouseMoveEvent(QMouseEvent* event) {
    const Arrow arrow = ArrowAt(event->position().toPoint());
    if (arrow == Arrow::None) {
        arrowTimer_.stop();
        QMenu::mouseMoveEvent(event);
        return;
    }
    hoveredArrow_ = arrow;
    if (!arrowTimer_.isActive()) arrowTimer_.start();
    event->accept();
}

// A press or a release on an arrow is the arrow's: the popup stays open.
void QtScrollingPopup::mousePressEvent(QMouseEvent* event) {
    if (ArrowAt(event->position().toPoint()) == Arrow::None) {
        QMenu::mousePressEvent(event);
        return;
    }
    event->accept();
}

void QtScrollingPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (ArrowAt(event->position().toPoint()) == Arrow::None) {
        QMenu::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

void QtScrollingPopup::leaveEvent(QEvent* event) {
    arrowTimer_.stop();
    QMenu::leaveEvent(event);
}

void QtScrollingPopup::hideEvent(QHideEvent* event) {
    arrowTimer_.stop();
    QMenu::hideEvent(event);
}

// The menu paints the rows; the arrows are painted over the margins that hold them, as the
// style paints a scrolling menu's own.
void QtScrollingPopup::paintEvent(QPaintEvent* event) {
    QMenu::paintEvent(event);
    if (!windowed_) return;
    QPainter painter(this);
    for (const Arrow arrow : {Arrow::Up, Arrow::Down}) {
        const bool shown = arrow == Arrow::Up ? first_ > 0 : last_ < RowCount() - 1;
        if (!shown) continue;
        QStyleOptionMenuItem option;
        option.initFrom(this);
        option.state = QStyle::State_Enabled;
        if (arrow == Arrow::Down) option.state |= QStyle::State_DownArrow;
        option.checkType = QStyleOptionMenuItem::NotCheckable;
        option.maxIconWidth = 0;
        option.reservedShortcutWidth = 0;
        option.menuItemType = QStyleOptionMenuItem::Scroller;
        option.rect = ArrowRect(arrow);
        painter.setClipRect(option.rect);
        style()->drawControl(QStyle::CE_MenuScroller, &option, &painter, this);
    }
}

}  // namespace ostrevane
