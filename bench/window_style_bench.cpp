// The time from choosing a launch item whose run style asks for a minimized window to the
// program's window being iconic, beside the time the same program takes to map its window when
// it is started bare (posix_spawn, no watch). Both on a private X server with a window manager
// (Xvfb and Openbox, started by the benchmark). The style must not delay the program's own start:
// the time to the window's mapping is given for both starts.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_session.h"
#include "list/module1.h"
#include "platform/memory/memory_file_system.h"
#include "platform/memory/memory_forms.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_tray.h"
#include "platform/memory/memory_windows_folder.h"
#include "platform/qt/system/qt_shell.h"
#include "tray/frm_icon.h"

extern char** environ;

namespace {

using namespace ostrevane;
using Clock = std::chrono::steady_clock;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Watches the X server from a connection and a thread of the benchmark's own, so each time is
// taken when the server reports it and not when the launcher's thread is free: when a new client
// window is managed (it enters the window manager's client list) and when it turns iconic.
class WindowClock {
public:
    struct Times {
        Clock::time_point mapped, iconic;
        xcb_window_t window = XCB_NONE;
        pid_t process = 0;  // the window's _NET_WM_PID
    };

    WindowClock() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        clientList_ = Atom(connection_, "_NET_CLIENT_LIST");
        wmState_ = Atom(connection_, "WM_STATE");
        wmPid_ = Atom(connection_, "_NET_WM_PID");
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        for (xcb_window_t window : ClientList()) Follow(window);
        xcb_flush(connection_);
        thread_ = std::thread([this] { Run(); });
    }
    ~WindowClock() {
        WakeUpToStop();
        thread_.join();
        xcb_disconnect(connection_);
    }

    // Forgets the last window: the next new one is timed.
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        times_ = {};
    }
    // Waits, handling the launcher's events, for the next new window, and for it to turn iconic
    // when `untilIconic`.
    bool Wait(Times& times, bool untilIconic) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (times_.window != XCB_NONE &&
                    (!untilIconic || times_.iconic != Clock::time_point{})) {
                    times = times_;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    // Waits until `window` is gone: the server may give its number to the next program's window.
    bool WaitUntilGone(xcb_window_t window) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (followed_.count(window) == 0) return true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return false;
    }

private:
    // Wakes the thread to end: it sees a property of the root window change.
    void WakeUpToStop() {
        stopping_ = true;
        const char byte = 0;
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, root_,
                            Atom(connection_, "_OSTREVANE_BENCH_STOP"), XCB_ATOM_STRING, 8, 0,
                            &byte);
        xcb_flush(connection_);
    }

    void Run() {
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const auto now = Clock::now();
            const int type = event->response_type & 0x7f;
            if (type == XCB_DESTROY_NOTIFY) {
                std::lock_guard<std::mutex> lock(mutex_);
                followed_.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change->window == root_ && change->atom == clientList_) {
                    for (xcb_window_t window : ClientList()) {
                        if (Followed(window)) continue;
                        Follow(window);
                        const pid_t process = Process(window);
                        const bool iconic = Iconic(window);
                        std::lock_guard<std::mutex> lock(mutex_);
                        if (times_.window == XCB_NONE) {
                            times_ = {now, iconic ? now : Clock::time_point{}, window, process};
                        }
                    }
                } else if (change->atom == wmState_ && Iconic(change->window)) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (change->window == times_.window && times_.iconic == Clock::time_point{}) {
                        times_.iconic = now;
                    }
                }
            }
            std::free(event);
            if (stopping_) break;
        }
    }

    bool Followed(xcb_window_t window) {
        std::lock_guard<std::mutex> lock(mutex_);
        return followed_.count(window) != 0;
    }
    // Its property changes and its end are reported from now on.
    void Follow(xcb_window_t window) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
        std::lock_guard<std::mutex> lock(mutex_);
        followed_.insert(window);
    }
    std::vector<xcb_window_t> ClientList() {
        auto* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root_, clientList_, XCB_ATOM_WINDOW, 0, 4096),
            nullptr);
        std::vector<xcb_window_t> windows;
        if (reply != nullptr) {
            const auto* values = static_cast<xcb_window_t*>(xcb_get_property_value(reply));
            windows.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return windows;
    }
    pid_t Process(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, wmPid_, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        const pid_t process = reply != nullptr && xcb_get_property_value_length(reply) >= 4
                                  ? *static_cast<pid_t*>(xcb_get_property_value(reply))
                                  : 0;
        std::free(reply);
        return process;
    }
    bool Iconic(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, wmState_, wmState_, 0, 1),
            nullptr);
        const bool iconic = reply != nullptr && xcb_get_property_value_length(reply) >= 4 &&
                            *static_cast<std::uint32_t*>(xcb_get_property_value(reply)) == 3;
        std::free(reply);
        return iconic;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t clientList_ = XCB_ATOM_NONE, wmState_ = XCB_ATOM_NONE, wmPid_ = XCB_ATOM_NONE;
    std::mutex mutex_;
    std::set<xcb_window_t> followed_;
    Times times_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The started programs are killed with their sessions between rounds, so every round maps onto
// the same few windows.
void EndSession(pid_t session) {
    kill(-session, SIGKILL);
    waitpid(session, nullptr, WNOHANG);
}

void BM_MinimizedLaunchBesideBareStart(benchmark::State& state) {
    MemoryFileSystem files;
    MemoryMessageBoxes boxes;
    MemoryWindowsFolder windowsFolder;
    MemoryFormsRuntime runtime;
    MemoryTray tray;
    QtShell shell;
    // Run style 1: window style 2, minimized with the focus.
    files.Put("/bench/Progams.lst",
              std::string("\"Window\",\"") + OSTREVANE_X_TEST_WINDOW + " Styled\",1\r\n");
    Module1 module1({files, boxes, windowsFolder}, "/bench/Progams.lst");
    frmIcon icon({runtime, tray, tray, tray, shell, boxes}, module1);
    icon.Load();
    WindowClock clock;
    std::string program = OSTREVANE_X_TEST_WINDOW;
    std::string title = "Bare";
    char* argv[] = {program.data(), title.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    std::vector<double> bareSpawns, bareMapped, styledMapped, styled, styleAfterMap, shellReturns;
    for (auto _ : state) {
        WindowClock::Times times;
        clock.Reset();
        auto start = Clock::now();
        pid_t bare = 0;
        if (posix_spawn(&bare, argv[0], nullptr, &attributes, argv, environ) != 0) {
            state.SkipWithError("posix_spawn failed");
            break;
        }
        bareSpawns.push_back(Milliseconds(Clock::now() - start) * 1000);
        if (!clock.Wait(times, false)) {
            state.SkipWithError("the bare program mapped no window");
            break;
        }
        bareMapped.push_back(Milliseconds(times.mapped - start));
        state.PauseTiming();
        EndSession(bare);
        if (!clock.WaitUntilGone(times.window)) state.SkipWithError("the bare window stayed");
        state.ResumeTiming();

        clock.Reset();
        start = Clock::now();
        icon.mnuLaunch_Click(1);
        shellReturns.push_back(Milliseconds(Clock::now() - start) * 1000);
        if (!clock.Wait(times, true)) {
            state.SkipWithError("the launched program's window never turned iconic");
            break;
        }
        styledMapped.push_back(Milliseconds(times.mapped - start));
        styled.push_back(Milliseconds(times.iconic - start));
        styleAfterMap.push_back(Milliseconds(times.iconic - times.mapped));
        if (shell.PendingWindowStyles() != 0) state.SkipWithError("a watch is still pending");
        state.PauseTiming();
        EndSession(times.process);  // the program maps its window itself: its session
        if (!clock.WaitUntilGone(times.window)) state.SkipWithError("the styled window stayed");
        state.ResumeTiming();
    }
    posix_spawnattr_destroy(&attributes);
    if (!boxes.Boxes().empty()) state.SkipWithError("the program did not start");
    state.counters["bare_mapped_ms"] = Median(bareMapped);
    state.counters["launch_mapped_ms"] = Median(styledMapped);
    state.counters["launch_iconic_ms"] = Median(styled);
    state.counters["iconic_after_mapped_ms"] = Median(styleAfterMap);
    state.counters["bare_spawn_us"] = Median(bareSpawns);
    state.counters["shell_return_us"] = Median(shellReturns);
}

}  // namespace

int main(int argc, char** argv) {
    ostrevane::e2e::E2eSession session("window-style-bench", "window_style_bench_artefacts");
    session.StartWindowManager();
    setenv("DISPLAY", session.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_MinimizedLaunchBesideBareStart",
                                 BM_MinimizedLaunchBesideBareStart)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
