/*
 * Checks 16-bit addition that raises an error instead of wrapping round, and an error trap that
 * passes the number of a body's error to a handler.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/int16.h"
#include "runtime/runtime_error.h"

namespace ostrevane {
namespace {

TEST(Int16Arithmetic, SumsThatLeaveTheRangeRaiseOverflow) {
    struct Case {
        std::int16_t a, b;
        bool overflows;
        // Not looked at when overflows is true; those rows hold 0 as filler.
        std::int16_t sum;
    };
    const std::vector<Case> cases = {
        {0, 1, false, 1},
        {2, 1, false, 3},
        {-1, 1, false, 0},
        {32766, 1, false, 32767},
        {32767, 1, true, 0},
        {-32768, -1, true, 0},
        {-32767, -1, false, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        if (c.overflows) {
            try {
                AddInt16(c.a, c.b);
                // Reached when AddInt16 returns normally. ADD_FAILURE records this and lets the
                // remaining cases run.
                ADD_FAILURE() << "no overflow raised";
            } catch (const RuntimeError& error) {
                EXPECT_EQ(error.Number(), kOverflow);
            }
        } else {
            EXPECT_EQ(AddInt16(c.a, c.b), c.sum);
        }
    }
}

TEST(ErrorTrap, CatchesOnceAndLetsTheHandlersOwnErrorThrough) {
    std::vector<int> trapped;
    WithErrorTrap([] { Raise(kFileNotFound); }, [&](int number) { trapped.push_back(number); });
    EXPECT_EQ(trapped, std::vector<int>{kFileNotFound});

    bool bodyFinished = false;
    WithErrorTrap([&] { bodyFinished = true; }, [&](int number) { trapped.push_back(number); });
    EXPECT_TRUE(bodyFinished);
    EXPECT_EQ(trapped.size(), 1u) << "the handler ran without an error";

    try {
        // The trap covers the body and not the handler, so the caller sees the handler's
        // kSubscriptOutOfRange in place of the kOverflow that set it off.
        WithErrorTrap([] { Raise(kOverflow); }, [](int) { Raise(kSubscriptOutOfRange); });
        ADD_FAILURE() << "the handler's error was swallowed";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.Number(), kSubscriptOutOfRange);
    }
}

}  // namespace
}  // namespace ostrevane
