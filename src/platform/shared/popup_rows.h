#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace ostrevane {

// Rows [first, last] of a popup, the ones it holds and shows.
struct RowWindow {
    int first = 0;
    int last = -1;
    bool operator==(const RowWindow&) const = default;
};

// Which consecutive rows a popup taller than its screen shows. The popup tells the height of
// each row and the room it has for rows, which depends on the scroll arrows it shows above and
// below them; the windows worked out here always fill that room as far as the rows allow. Both
// the Qt and the Win32 popup lay out their rows with it.
class PopupRowLayout {
public:
    using RowHeight = std::function<int(int row)>;
    using RowsSpace = std::function<int(bool arrowAbove, bool arrowBelow)>;

    PopupRowLayout(int rowCount, RowHeight rowHeight, RowsSpace rowsSpace)
        : count_(rowCount), height_(std::move(rowHeight)), space_(std::move(rowsSpace)) {}

    int RowCount() const { return count_; }
    // Whether every row fits with no arrow: the popup is then a plain menu.
    bool AllFit() const { return count_ == 0 || LastFittingFrom(0) == count_ - 1; }

    // The last row of the window that starts at `first`: at least `first` itself.
    int LastFittingFrom(int first) const;
    // The first row of the window that ends at `last`: at most `last` itself.
    int FirstFittingTo(int last) const;
    // The window with `first` at the top; once it reaches the last row, the last row is at the
    // bottom instead, so the popup is never left half empty.
    RowWindow From(int first) const;
    // The window with `last` at the bottom; at the top, the first row at the top instead.
    RowWindow To(int last) const;
    // The window with `row` about halfway down.
    RowWindow Around(int row) const;
    // `shown` moved as little as it takes to show `row`.
    RowWindow Showing(RowWindow shown, int row) const;
    // One row on (`step` 1) or back (-1): the window starts one row lower or higher; `shown`
    // itself at the end.
    RowWindow Scrolled(RowWindow shown, int step) const;

private:
    int count_;
    RowHeight height_;
    RowsSpace space_;
};

// The keys that move a popup's selection over all its rows.
enum class PopupKey { Up, Down, PageUp, PageDown, Home, End };

struct PopupSelection {
    RowWindow window;
    int row = -1;  // -1: the selection stays as it was
};

// Where a key takes the selection from `current` (-1 for none) and the window that shows it.
// Up and Down step over the rows that cannot be selected, wrapping at the ends when `wrap`
// (with nothing selected, Down goes to the first row and Up to the last);
// Home and End go to the first and last selectable row; a page down brings the row under the
// window to its top, selected, and a page up the row above it to its bottom.
PopupSelection MoveSelection(const PopupRowLayout& layout, RowWindow shown, int current,
                             PopupKey key, const std::function<bool(int row)>& selectable,
                             bool wrap);

struct AccessKeyMatch {
    int row = -1;         // -1: no row has the key
    bool unique = false;  // the only row with it: chosen at once
};

// The row an access key goes to, among all rows (not only those shown): `accessKey` gives a
// row's key, upper case, or 0 for none. The only row with the key is chosen; several with it
// are selected in turn, the next after `current`, else the first.
AccessKeyMatch FindAccessKey(int rowCount, const std::function<char32_t(int row)>& accessKey,
                             char32_t wanted, int current);

// How many of the rows that look widest are measured exactly to size a popup.
inline constexpr std::size_t kWidthCandidates = 16;
// The rows to measure exactly for a popup's width: of `estimates` (an estimated width and its
// row each), the rows of the kWidthCandidates highest, widest first.
std::vector<int> WidestCandidates(std::vector<std::pair<int, int>> estimates);

}  // namespace ostrevane
