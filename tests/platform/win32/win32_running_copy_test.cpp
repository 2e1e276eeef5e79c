#include "platform/win32/win32_running_copy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

namespace ostrevane {
namespace {

using namespace std::chrono_literals;

// A list file of its own for each test, so that no two tests meet the same running copy.
std::string ListFile(const std::string& test) {
    return "C:\\ostrevane-test-" + std::to_string(GetCurrentProcessId()) + "\\" + test +
           "\\Progams.lst";
}

// Runs the calling thread's messages, sent ones from other threads included, until `done`;
// false when that took more than 10 s.
bool RunMessagesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    return true;
}

// A first start on the calling thread: it owns the mutex and listens, recording each request.
struct RunningCopy {
    explicit RunningCopy(const std::string& listFile) : copy(listFile) {
        first = copy.TryToBeFirst();
        listening =
            copy.Listen([this](RunningCopyRequest request) { received.push_back(request); });
    }
    Win32RunningCopy copy;
    bool first = false;
    bool listening = false;
    std::vector<RunningCopyRequest> received;
};

TEST(Win32RunningCopy, OneListFileHasOneNameHoweverItsPathIsSpelled) {
    const Win32RunningCopy copy("C:\\Tools\\Ostrevane\\Progams.lst");
    EXPECT_EQ(copy.MutexName().rfind("Local\\Ostrevane-", 0), 0u) << copy.MutexName();
    EXPECT_EQ(copy.WindowName().rfind("Ostrevane-", 0), 0u) << copy.WindowName();
    for (const char* same :
         {"c:/tools/OSTREVANE/progams.LST", "C:\\Tools\\.\\Ostrevane\\Progams.lst",
          "C:\\Tools\\Other\\..\\Ostrevane\\Progams.lst"}) {
        const Win32RunningCopy other(same);
        EXPECT_EQ(other.MutexName(), copy.MutexName()) << same;
        EXPECT_EQ(other.WindowName(), copy.WindowName()) << same;
    }
    for (const char* different :
         {"C:\\Tools\\Other\\Progams.lst", "D:\\Tools\\Ostrevane\\Progams.lst",
          "C:\\Tools\\Ostrevane\\Progams.lst.bak"}) {
        EXPECT_NE(Win32RunningCopy(different).MutexName(), copy.MutexName()) << different;
    }

    // A relative path is the file in the working folder.
    char folder[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, folder), 0u);
    EXPECT_EQ(Win32RunningCopy("Progams.lst").MutexName(),
              Win32RunningCopy(std::string(folder) + "\\Progams.lst").MutexName());
}

TEST(Win32RunningCopy, ALaterStartHandsItsRequestsToTheRunningCopyAndEnds) {
    RunningCopy first(ListFile("hand-over"));
    ASSERT_TRUE(first.first);
    ASSERT_TRUE(first.listening);

    std::atomic<bool> done = false;
    bool secondWasFirst = true;
    HandOverResult edit{}, menu{};
    std::thread later([&] {
        Win32RunningCopy second(ListFile("HAND-OVER"));
        secondWasFirst = second.TryToBeFirst();
        edit = second.HandOver(RunningCopyRequest::Edit, 5s);
        menu = second.HandOver(RunningCopyRequest::Menu, 5s);
        done = true;
    });
    EXPECT_TRUE(RunMessagesUntil([&] { return done && first.received.size() == 2; }));
    later.join();
    EXPECT_FALSE(secondWasFirst);
    EXPECT_EQ(edit, HandOverResult::Taken);
    EXPECT_EQ(menu, HandOverResult::Taken);
    EXPECT_EQ(first.received, (std::vector<RunningCopyRequest>{RunningCopyRequest::Edit,
                                                               RunningCopyRequest::Menu}));
}

// Two first starts at the same moment: exactly one becomes the running copy.
TEST(Win32RunningCopy, StartsThatRaceEndWithOneRunningCopy) {
    constexpr int kStarts = 4;
    std::atomic<int> ready = 0, tried = 0, firsts = 0;
    std::vector<std::thread> starts;
    for (int i = 0; i < kStarts; ++i) {
        starts.emplace_back([&] {
            Win32RunningCopy copy(ListFile("race"));
            ++ready;
            while (ready < kStarts) std::this_thread::yield();
            if (copy.TryToBeFirst()) ++firsts;
            ++tried;
            // Each keeps what it took until every start has tried.
            while (tried < kStarts) std::this_thread::yield();
        });
    }
    for (std::thread& start : starts) start.join();
    EXPECT_EQ(firsts, 1);
}

// A copy that owns the mutex but does not take requests: one still starting that never made
// its window, or one whose event loop is stuck. The later start gives up when its time is up.
TEST(Win32RunningCopy, ACopyThatDoesNotAnswerIsReportedWhenTheTimeIsUp) {
    for (const bool makesItsWindow : {false, true}) {
        SCOPED_TRACE(makesItsWindow ? "stuck" : "no window");
        const std::string list = ListFile(makesItsWindow ? "stuck" : "no-window");
        std::atomic<bool> holding = false, release = false;
        std::thread stuck([&] {
            Win32RunningCopy copy(list);
            const bool first = copy.TryToBeFirst();
            if (makesItsWindow) copy.Listen([](RunningCopyRequest) {});
            holding = first;
            // Runs no messages until told to end.
            while (!release) Sleep(10);
        });
        while (!holding) Sleep(10);

        Win32RunningCopy later(list);
        EXPECT_FALSE(later.TryToBeFirst());
        EXPECT_EQ(later.HandOver(RunningCopyRequest::Menu, 500ms), HandOverResult::NoAnswer);
        release = true;
        stuck.join();
    }
}

// A copy that was killed leaves its mutex abandoned and its window gone: the next start becomes
// the running copy, and a start after that finds it; a start waiting on a copy that ends
// becomes the running copy itself.
TEST(Win32RunningCopy, ACopyThatEndedWithoutLettingGoIsTakenOver) {
    const std::string list = ListFile("killed");
    {
        // The copy outlives its thread, as a killed process's objects outlive nothing: the
        // system lets go of the mutex and the window when the thread ends.
        Win32RunningCopy killed(list);
        std::thread([&] {
            ASSERT_TRUE(killed.TryToBeFirst());
            ASSERT_TRUE(killed.Listen([](RunningCopyRequest) {}));
        }).join();

        RunningCopy next(list);
        EXPECT_TRUE(next.first);
        EXPECT_TRUE(next.listening);
        std::atomic<bool> done = false;
        HandOverResult result{};
        std::thread later([&] {
            Win32RunningCopy copy(list);
            result = copy.HandOver(RunningCopyRequest::Menu, 5s);
            done = true;
        });
        EXPECT_TRUE(RunMessagesUntil([&] { return done.load(); }));
        later.join();
        EXPECT_EQ(result, HandOverResult::Taken);
        EXPECT_EQ(next.received, std::vector<RunningCopyRequest>{RunningCopyRequest::Menu});
    }

    const std::string ending = ListFile("ending");
    std::atomic<bool> holding = false;
    std::thread endsSoon([&] {
        Win32RunningCopy copy(ending);
        holding = copy.TryToBeFirst();
        Sleep(300);
    });
    while (!holding) Sleep(10);
    Win32RunningCopy waiting(ending);
    EXPECT_EQ(waiting.HandOver(RunningCopyRequest::Edit, 5s), HandOverResult::NoCopy);
    EXPECT_TRUE(waiting.TryToBeFirst());
    endsSoon.join();
}

// The window answers its registered message with the two requests only; any other value, or
// the message it posts itself with another value, does nothing.
TEST(Win32RunningCopy, TheRunningCopyTakesNoOtherRequest) {
    RunningCopy first(ListFile("other-requests"));
    ASSERT_TRUE(first.listening);
    const ::HWND window = FindWindowExA(HWND_MESSAGE, nullptr, "OstrevaneRunningCopy",
                                        first.copy.WindowName().c_str());
    ASSERT_NE(window, nullptr);
    const UINT request = RegisterWindowMessageA("Ostrevane running copy request");

    std::atomic<bool> done = false;
    std::vector<DWORD_PTR> answers;
    std::thread stranger([&] {
        for (const WPARAM value : {WPARAM{0}, WPARAM{3}, ~WPARAM{0}}) {
            DWORD_PTR answer = 1;
            SendMessageTimeoutA(window, request, value, 0, SMTO_ABORTIFHUNG, 5000, &answer);
            answers.push_back(answer);
        }
        PostMessageA(window, WM_APP + 1, 7, 0);
        done = true;
    });
    EXPECT_TRUE(RunMessagesUntil([&] { return done.load(); }));
    stranger.join();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(answers, (std::vector<DWORD_PTR>{0, 0, 0}));
    EXPECT_TRUE(first.received.empty());
}

}  // namespace
}  // namespace ostrevane
