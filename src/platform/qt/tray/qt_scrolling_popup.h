#pragma once

#include <QList>
#include <QMenu>
#include <QTimer>
#include <vector>

#include "platform/shared/popup_rows.h"

class QAction;

namespace ostrevane {

// Makes a menu that is taller than the screen scroll, with arrows, the wheel and the keys,
// instead of being laid out in columns that run off the screen.
void MakeMenuScroll(QMenu& menu);

// A popup menu that holds and lays out only the rows it shows.
//
// Qt's menu measures every item whenever it lays itself out, and takes each new item in time
// proportional to the items it already holds: the first showing of a popup of 32,767 launch
// items took half a second of CPU. This popup is told all its rows before each showing. When
// they fit on the screen it holds all of them and is a plain menu. When they do not, it holds
// only a window of consecutive rows as tall as the screen, with Qt's scroll arrows above and
// below, and moves the window as Qt's own scrolling menu moves its items: one row per turn of
// the wheel or tick of a hovered arrow, and Up, Down (wrapping at the ends), Home, End,
// PageUp, PageDown and access keys over all the rows. It is as wide as its widest row,
// wherever that row is.
class QtScrollingPopup : public QMenu {
public:
    QtScrollingPopup();

    // The rows of the next showing, in order: the actions of the shown items, separators
    // already collapsed (none first, none last, never two in a row), and where it will show,
    // which decides the screen it must fit on.
    void SetRows(QList<QAction*> rows, const QPoint& at);
    // The same rows changed while the popup is shown: the window stays where it was as far as
    // the new rows allow.
    void ReplaceRows(QList<QAction*> rows);

    // Rows [FirstShownRow(), LastShownRow()] are the ones the menu holds.
    int FirstShownRow() const { return first_; }
    int LastShownRow() const { return last_; }

    // Gives the window back between showings (see ReleaseMenuWindow).
    using QWidget::destroy;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Arrow { None, Up, Down };

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int RowHeight(int row);
    int RowsSpace(bool arrowAbove, bool arrowBelow) const;
    PopupRowLayout Rows();
    void ShowWindow(RowWindow window);
    void Layout(int first);
    int WidestRowsWidth();
    void KeepOnScreen();

    int CurrentRow() const;
    bool Selectable(int row) const;
    bool HandleNavigationKey(int key);
    bool HandleAccessKey(const QKeyEvent& event);

    Arrow ArrowAt(const QPoint& position) const;
    QRect ArrowRect(Arrow arrow) const;
    void Scroll(Arrow arrow);

    QList<QAction*> rows_;
    std::vector<int> heights_;  // 0 while not measured
    QRect screen_;
    bool windowed_ = false;
    int first_ = 0;
    int last_ = -1;
    QTimer arrowTimer_;
    Arrow hoveredArrow_ = Arrow::None;
};

}  // namespace ostrevane
