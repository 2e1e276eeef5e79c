#include "platform/shared/handle_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>

namespace ostrevane {
namespace {

struct Window {};
struct Menu {};
using Handles = HandleTable<Window, Menu>;

constexpr std::uint32_t kTop = std::numeric_limits<std::uint32_t>::max();

TEST(HandleTableTest, EachObjectHasItsOwnNonzeroHandleFoundOnlyAsItsOwnKind) {
    Handles table;
    Window first, second;
    Menu menu;
    const std::uint32_t a = table.Add(first);
    const std::uint32_t b = table.Add(second);
    const std::uint32_t c = table.Add(menu);
    EXPECT_EQ(std::set<std::uint32_t>({a, b, c, 0}).size(), 4u) << "distinct and never 0";

    EXPECT_EQ(table.Find<Window>(a), &first);
    EXPECT_EQ(table.Find<Window>(b), &second);
    EXPECT_EQ(table.Find<Menu>(c), &menu);
    EXPECT_EQ(table.Find<Menu>(a), nullptr) << "a window is no menu";
    EXPECT_EQ(table.Find<Window>(c), nullptr) << "a menu is no window";
    EXPECT_EQ(table.Find<Window>(0), nullptr);
    EXPECT_EQ(table.Find<Window>(kTop), nullptr) << "never handed out";
}

// A handle the logic still holds after its window has gone must not name a new window.
TEST(HandleTableTest, AFreedHandleIsNotFoundAndNotHandedOutAgain) {
    Handles table;
    Window gone, kept;
    const std::uint32_t goneHandle = table.Add(gone);
    const std::uint32_t keptHandle = table.Add(kept);
    table.Remove(goneHandle);
    EXPECT_EQ(table.Find<Window>(goneHandle), nullptr);
    EXPECT_EQ(table.Find<Window>(keptHandle), &kept) << "the others stay";

    Window later;
    EXPECT_NE(table.Add(later), goneHandle);
    table.Remove(goneHandle);  // a second free of the same handle changes nothing
    EXPECT_EQ(table.Find<Window>(keptHandle), &kept);
}

// Counting past the top starts again at the first handle, skipping 0 and the handles still in
// use; a handle freed before that may come back then.
TEST(HandleTableTest, CountingPastTheTopSkipsZeroAndLiveHandles) {
    Handles table(kTop - 2);
    Window a, b, c, d, e;
    EXPECT_EQ(table.Add(a), kTop - 2);
    EXPECT_EQ(table.Add(b), kTop - 1);
    EXPECT_EQ(table.Add(c), kTop);
    table.Remove(kTop - 1);
    EXPECT_EQ(table.Add(d), kTop - 1) << "a and c are live, 0 is never given";
    EXPECT_EQ(table.Find<Window>(kTop - 1), &d);
    EXPECT_EQ(table.Find<Window>(kTop - 2), &a);
    EXPECT_EQ(table.Find<Window>(kTop), &c);

    table.Remove(kTop - 2);
    EXPECT_EQ(table.Add(e), kTop - 2);
}

TEST(HandleTableTest, AnEntryNamesItsObjectForAsLongAsItIsKept) {
    Handles table;
    Menu menu;
    std::uint32_t handle = 0;
    {
        const Handles::Entry entry(table, menu);
        handle = entry.Handle();
        EXPECT_NE(handle, 0u);
        EXPECT_EQ(table.Find<Menu>(handle), &menu);
    }
    EXPECT_EQ(table.Find<Menu>(handle), nullptr);
}

}  // namespace
}  // namespace ostrevane
