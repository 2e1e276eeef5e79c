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
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_session.h"
#include "list/module1.h"
#include "platform/memory/memory_file_system.h"
#include "platform/memory/memory_forms.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_tray.h"
#include "platform/memory/memory_windows_folder.h"
#include "platform/qt/linux_shell.h"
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

// Watches the X server from a connection of the benchmark's own: when the next new client window
// is mapped and managed, and when it turns iconic. The launcher's events are handled meanwhile.
class WindowClock {
public:
    WindowClock() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        clientList_ = Atom(connection_, "_NET_CLIENT_LIST");
        wmState_ = Atom(connection_, "WM_STATE");
        wmPid_ = Atom(connection_, "_NET_WM_PID");
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        known_ = ClientList();
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                      QSocketNotifier::Read);
    }
    ~WindowClock() {
        notifier_.reset();
        xcb_disconnect(connection_);
    }

    struct Times {
        Clock::time_point mapped, iconic;
        pid_t process = 0;  // the window's _NET_WM_PID
    };
    // Waits for the next new window, and for it to turn iconic when `untilIconic`.
    bool Wait(Times& times, bool untilIconic) {
        xcb_window_t window = XCB_NONE;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const auto now = Clock::now();
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (window == XCB_NONE && change->atom == clientList_) {
                        window = NewWindow();
                        if (window != XCB_NONE) {
                            times.mapped = now;
                            times.process = Process(window);
                            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                            xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK,
                                                         &mask);
                            if (Iconic(window)) times.iconic = now;
                        }
                    } else if (window != XCB_NONE && change->window == window &&
                               change->atom == wmState_ && Iconic(window)) {
                        times.iconic = now;
                    }
                }
                std::free(event);
            }
            if (window != XCB_NONE && (!untilIconic || times.iconic != Clock::time_point{})) {
                return true;
            }
        }
        return false;
    }

private:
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
    xcb_window_t NewWindow() {
        xcb_window_t fresh = XCB_NONE;
        for (xcb_window_t window : ClientList()) {
            if (std::find(known_.begin(), known_.end(), window) == known_.end()) {
                if (fresh == XCB_NONE) fresh = window;
                known_.push_back(window);
            }
        }
        return fresh;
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
    std::vector<xcb_window_t> known_;
    std::unique_ptr<QSocketNotifier> notifier_;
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
    LinuxShell shell;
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

    std::vector<double> bareMapped, styledMapped, styled, shellReturns;
    for (auto _ : state) {
        auto start = Clock::now();
        pid_t bare = 0;
        if (posix_spawn(&bare, argv[0], nullptr, &attributes, argv, environ) != 0) {
            state.SkipWithError("posix_spawn failed");
            break;
        }
        WindowClock::Times times;
        if (!clock.Wait(times, false)) {
            state.SkipWithError("the bare program mapped no window");
            break;
        }
        bareMapped.push_back(Milliseconds(times.mapped - start));
        state.PauseTiming();
        EndSession(bare);
        state.ResumeTiming();

        start = Clock::now();
        icon.mnuLaunch_Click(1);
        shellReturns.push_back(Milliseconds(Clock::now() - start) * 1000);
        times = {};
        if (!clock.Wait(times, true)) {
            state.SkipWithError("the launched program's window never turned iconic");
            break;
        }
        styledMapped.push_back(Milliseconds(times.mapped - start));
        styled.push_back(Milliseconds(times.iconic - start));
        if (shell.PendingWindowStyles() != 0) state.SkipWithError("a watch is still pending");
        state.PauseTiming();
        EndSession(times.process);  // the program maps its window itself: its session
        state.ResumeTiming();
    }
    posix_spawnattr_destroy(&attributes);
    if (!boxes.Boxes().empty()) state.SkipWithError("the program did not start");
    state.counters["bare_mapped_ms"] = Median(bareMapped);
    state.counters["launch_mapped_ms"] = Median(styledMapped);
    state.counters["launch_iconic_ms"] = Median(styled);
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
