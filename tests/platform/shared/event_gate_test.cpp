#include "platform/shared/event_gate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/memory/memory_forms.h"

namespace ostrevane {
namespace {

class EventGateTest : public testing::Test {
protected:
    MemoryFormsRuntime runtime;
    std::shared_ptr<bool> loaded = std::make_shared<bool>(true);
    EventGate gate{runtime, loaded};
};

TEST_F(EventGateTest, AHandlerRunsWithItsArgumentsOnlyWhileTheFormIsLoadedAndTheProgramRuns) {
    std::vector<int> keys;
    const std::function<void(int)> keyPress = [&](int key) { keys.push_back(key); };
    EXPECT_TRUE(gate.Raise(keyPress, 13));
    EXPECT_FALSE(gate.Raise(std::function<void()>())) << "no handler set";

    *loaded = false;
    EXPECT_FALSE(gate.Open());
    EXPECT_FALSE(gate.Raise(keyPress, 27)) << "the form is unloaded";
    *loaded = true;
    runtime.End();
    EXPECT_FALSE(gate.Open());
    EXPECT_FALSE(gate.Raise(keyPress, 32)) << "the program has ended";
    EXPECT_EQ(keys, std::vector<int>{13});
}

// Counts the copies of a handler that are alive.
struct Copies {
    explicit Copies(int& count) : count(count) { ++count; }
    Copies(const Copies& other) : count(other.count) { ++count; }
    Copies& operator=(const Copies&) = delete;
    ~Copies() { --count; }
    int& count;
};

// A handler that unloads its form lets go of the handler itself: the gate runs a copy, which
// is still there when the handler goes on after the unload.
TEST_F(EventGateTest, AHandlerMayDestroyItselfWhileItRuns) {
    int alive = 0;
    int aliveAfterUnload = -1;
    auto owner = std::make_unique<std::function<void()>>();
    *owner = [&owner, &aliveAfterUnload, copies = Copies(alive)] {
        owner.reset();
        aliveAfterUnload = copies.count;
    };
    EXPECT_TRUE(gate.Raise(*owner));
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(aliveAfterUnload, 1);
    EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace ostrevane
