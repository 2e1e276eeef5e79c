/*
 * Works out which rows of a popup show and where keys take its selection. LastFittingFrom and
 * FirstFittingTo add up row heights against the room the scroll arrows leave, and the other layout
 * methods build their windows on these two walks. MoveSelection turns a key into a row and has
 * Showing bring it into the window.
 */
#include "platform/shared/popup_rows.h"

#include <algorithm>

namespace ostrevane {

// Fills the room as if no arrow were needed below, then gives rows back if some remain. With 10
// rows of height 20, room for 100 and only 90 beside a lower arrow, a start at 0 takes 5 rows,
// keeps 4 and returns 3. `first` stays even when it is too tall alone.
int PopupRowLayout::LastFittingFrom(int first) const {
    const bool above = first > 0;
    int space = space_(above, false);
    int used = 0;
    int row = first;
    while (row < count_ && used + height_(row) <= space) used += height_(row++);
    if (row == count_) return row - 1;
    // Rows are left below: their arrow takes room too.
    space = space_(above, true);
    while (row - 1 > first && used > space) used -= height_(--row);
    return std::max(first, row - 1);
}

// The same walk upwards: it counts on reaching row 0 without an up arrow and makes room for one
// only when rows remain above.
int PopupRowLayout::FirstFittingTo(int last) const {
    const bool below = last < count_ - 1;
    int space = space_(false, below);
    int used = 0;
    int row = last;
    while (row >= 0 && used + height_(row) <= space) used += height_(row--);
    if (row < 0) return 0;
    space = space_(true, below);
    while (row + 1 < last && used > space) used -= height_(++row);
    return std::min(last, row + 1);
}

RowWindow PopupRowLayout::From(int first) const {
    first = std::clamp(first, 0, std::max(0, count_ - 1));
    const int last = LastFittingFrom(first);
    // A start near the end would leave room unused, so the window is filled again upwards from the
    // last row: with 10 rows and room for four, From(8) gives 6 to 9.
    if (last == count_ - 1 && first > 0) return {FirstFittingTo(last), last};
    return {first, last};
}

RowWindow PopupRowLayout::To(int last) const {
    const int first = FirstFittingTo(last);
    if (first == 0 && last < count_ - 1) return {0, LastFittingFrom(0)};
    return {first, last};
}

RowWindow PopupRowLayout::Around(int row) const {
    const int half = space_(true, true) / 2;
    int first = row;
    int used = height_(row);
    while (first > 0 && used + height_(first - 1) <= half) used += height_(--first);
    return From(first);
}

RowWindow PopupRowLayout::Showing(RowWindow shown, int row) const {
    if (row < shown.first) return From(row);
    if (row > shown.last) return To(row);
    return shown;
}

// Bringing the row under the window to its bottom instead would move the top by more than one
// row wherever the up arrow, which appears with the first step, is taller than the room left
// under the last row.
RowWindow PopupRowLayout::Scrolled(RowWindow shown, int step) const {
    if (step < 0 && shown.first > 0) return From(shown.first - 1);
    if (step > 0 && shown.last < count_ - 1) return From(shown.first + 1);
    return shown;
}

namespace {

// The first selectable row from `from` on in the direction `step`, without wrapping; -1 for
// none.
int NextSelectable(int count, int from, int step, const std::function<bool(int)>& selectable) {
    // A start outside the rows gives -1 at once, so MoveSelection can pass `current + step` beyond
    // either end, and an empty popup needs no check of its own.
    for (int row = from; row >= 0 && row < count; row += step) {
        if (selectable(row)) return row;
    }
    return -1;
}

}  // namespace

PopupSelection MoveSelection(const PopupRowLayout& layout, RowWindow shown, int current,
                             PopupKey key, const std::function<bool(int)>& selectable, bool wrap) {
    const int count = layout.RowCount();
    const int lastRow = count - 1;
    const auto next = [&](int from, int step) {
        return NextSelectable(count, from, step, selectable);
    };
    const auto select = [&](RowWindow window, int row) {
        // The window may have moved even when the row is -1: a page on which the search finds
        // nothing selectable still scrolls.
        return row < 0 ? PopupSelection{window, -1}
                       : PopupSelection{layout.Showing(window, row), row};
    };
    switch (key) {
        case PopupKey::Home:
            return select(shown, next(0, 1));
        case PopupKey::End:
            return select(shown, next(lastRow, -1));
        case PopupKey::PageDown:
            if (current < 0) return {shown, -1};
            if (shown.last < lastRow) {
                const int top = shown.last + 1;
                // The search starts at `top`, not at the window's first row, because From may
                // place `top` lower: with 10 rows and 4 to 7 shown, the window becomes 6 to 9 and
                // the search begins at 8.
                return select(layout.From(top), next(top, 1));
            }
            return select(shown, next(lastRow, -1));
        case PopupKey::PageUp:
            if (current < 0) return {shown, -1};
            if (shown.first > 0) {
                const int bottom = shown.first - 1;
                return select(layout.To(bottom), next(bottom, -1));
            }
            return select(shown, next(0, 1));
        case PopupKey::Up:
        case PopupKey::Down: {
            const int step = key == PopupKey::Down ? 1 : -1;
            // With nothing selected, as in a menu: Down goes to the first row, Up to the last.
            if (current < 0) return select(shown, next(step > 0 ? 0 : lastRow, step));
            int row = next(current + step, step);
            // The second search starts at the opposite end and can come back to `current` when no
            // other row is selectable.
            if (row < 0 && wrap) row = next(step > 0 ? 0 : lastRow, step);
            return select(shown, row);
        }
    }
    return {shown, -1};
}

AccessKeyMatch FindAccessKey(int rowCount, const std::function<char32_t(int)>& accessKey,
                             char32_t wanted, int current) {
    int matches = 0;
    int first = -1;
    int afterCurrent = -1;
    bool currentMatches = false;
    for (int row = 0; row < rowCount; ++row) {
        if (wanted == 0 || accessKey(row) != wanted) continue;
        ++matches;
        if (first < 0) first = row;
        if (row == current) {
            // Only a match on the current row lets a later one be taken. With the key on rows 1, 4
            // and 7, current 4 leads to 7, while 7, or a row without the key, leads to 1.
            currentMatches = true;
        } else if (afterCurrent < 0 && currentMatches) {
            afterCurrent = row;
        }
    }
    if (matches == 0) return {};
    return {(matches == 1 || afterCurrent < 0) ? first : afterCurrent, matches == 1};
}

std::vector<int> WidestCandidates(std::vector<std::pair<int, int>> estimates) {
    const auto candidates = std::min(kWidthCandidates, estimates.size());
    // Pairs compare by width and then by row, so of equally wide rows the higher number comes
    // first. Only the front part is sorted, which is all that is read below.
    std::partial_sort(estimates.begin(),
                      estimates.begin() + static_cast<std::ptrdiff_t>(candidates), estimates.end(),
                      std::greater<>());
    std::vector<int> rows;
    rows.reserve(candidates);
    for (std::size_t i = 0; i < candidates; ++i) rows.push_back(estimates[i].second);
    return rows;
}

}  // namespace ostrevane
