#include "platform/shared/popup_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrevane {
namespace {

// Ten rows of 10 pixels with a separator of 2 at row 4, in 40 pixels, less 6 for each arrow.
PopupRowLayout TenRows() {
    return PopupRowLayout(
        10, [](int row) { return row == 4 ? 2 : 10; },
        [](bool above, bool below) { return 40 - (above ? 6 : 0) - (below ? 6 : 0); });
}

// The windows fill the room the arrows leave, and a window that reaches the last row ends there
// rather than leaving the popup half empty.
TEST(PopupRowLayout, WindowsFillTheRoomTheArrowsLeave) {
    const PopupRowLayout layout = TenRows();
    EXPECT_FALSE(layout.AllFit());
    struct Case {
        RowWindow got;
        RowWindow expected;
    };
    const std::vector<Case> cases = {
        {layout.From(0), {0, 2}},             // 34 above the arrow below: three rows
        {layout.From(1), {1, 2}},             // 28 between both arrows
        {layout.From(8), {7, 9}},             // ends at the last row, filled from below
        {layout.To(9), {7, 9}},               // 34 under the arrow above
        {layout.To(1), {0, 2}},               // at the top: filled from the top
        {layout.Around(6), {6, 7}},           // half the room holds the row itself only
        {layout.Showing({0, 2}, 2), {0, 2}},  // already shown
        {layout.Showing({0, 2}, 5), {3, 5}},  // brought to the bottom, the separator counted
        {layout.Scrolled({0, 2}, -1), {0, 2}},
        {layout.Scrolled({7, 9}, 1), {7, 9}},
        {layout.Scrolled({1, 2}, 1), {2, 4}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got.first, cases[i].expected.first);
        EXPECT_EQ(cases[i].got.last, cases[i].expected.last);
    }
    EXPECT_TRUE(PopupRowLayout(
                    3, [](int) { return 10; }, [](bool, bool) { return 30; })
                    .AllFit());
}

// Selection skips rows that cannot be selected and the window follows it; access keys are
// looked for in all rows and taken in turn after the current row.
TEST(PopupRowLayout, KeysAndAccessKeysReachEveryRow) {
    const PopupRowLayout layout = TenRows();
    const auto selectable = [](int row) { return row != 4; };
    struct Case {
        RowWindow shown;
        int current;
        PopupKey key;
        bool wrap;
        int row;
        RowWindow window;
    };
    const std::vector<Case> cases = {
        {{3, 5}, 3, PopupKey::Down, true, 5, {3, 5}},   // over the separator
        {{0, 2}, 0, PopupKey::Up, true, 9, {7, 9}},     // wraps to the last row
        {{0, 2}, 0, PopupKey::Up, false, -1, {0, 2}},   // does not wrap
        {{0, 2}, -1, PopupKey::Down, true, 0, {0, 2}},  // nothing selected: the first
        {{3, 5}, -1, PopupKey::Up, true, 9, {7, 9}},    // nothing selected: the last
        {{0, 2}, 1, PopupKey::End, true, 9, {7, 9}},
        {{7, 9}, 8, PopupKey::Home, true, 0, {0, 2}},
        {{0, 2}, 1, PopupKey::PageDown, true, 3, {3, 5}},  // row 3 at the top, selected
        {{3, 5}, 3, PopupKey::PageUp, true, 2, {0, 2}},    // row 2 at the bottom
        {{0, 2}, -1, PopupKey::PageDown, true, -1, {0, 2}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const PopupSelection moved =
            MoveSelection(layout, c.shown, c.current, c.key, selectable, c.wrap);
        EXPECT_EQ(moved.row, c.row);
        EXPECT_EQ(moved.window.first, c.window.first);
        EXPECT_EQ(moved.window.last, c.window.last);
    }

    const std::vector<char32_t> keys = {'A', 0, 'B', 'A', 0, 'A', 'C'};
    const auto key = [&](int row) { return keys[static_cast<std::size_t>(row)]; };
    const auto find = [&](char32_t wanted, int current) {
        return FindAccessKey(static_cast<int>(keys.size()), key, wanted, current);
    };
    EXPECT_EQ(find('A', -1).row, 0);
    EXPECT_EQ(find('A', 0).row, 3);
    EXPECT_EQ(find('A', 3).row, 5);
    EXPECT_EQ(find('A', 5).row, 0) << "the turn starts again";
    EXPECT_FALSE(find('A', 0).unique);
    EXPECT_TRUE(find('C', 0).unique);
    EXPECT_EQ(find('C', 0).row, 6);
    EXPECT_EQ(find('Z', 0).row, -1);
}

}  // namespace
}  // namespace ostrevane
