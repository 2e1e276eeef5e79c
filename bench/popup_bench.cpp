// The popup's latency end to end: from the right button's release over the tray icon to the
// popup's window mapped, beside the smallest Qt tray program with a menu of ten items, from its
// press (where Qt opens a tray icon's context menu). Both run on a private X server with an
// XEmbed tray (Xvfb and trayer); the buttons are pressed through XTEST and the time is taken
// when the X server reports the popup's MapNotify, on a connection of the benchmark's own.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_session.h"

namespace {

// The program measured: the one built with the benchmark, or another build's given as the only
// argument beside the benchmark's own (`popup_bench path/to/ostrevane`), to compare two builds.
std::string program = OSTREVANE_EXECUTABLE;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class XInput {
public:
    explicit XInput(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        escape_ = KeyCodeOf(0xff1b);
        xcb_flush(connection_);
    }
    ~XInput() { xcb_disconnect(connection_); }
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    void Move(int x, int y) { Fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void Button(bool press) { Fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 3, 0, 0); }
    void Escape() {
        Fake(XCB_KEY_PRESS, escape_, 0, 0);
        Fake(XCB_KEY_RELEASE, escape_, 0, 0);
    }
    // Drops the events that came so far: the next one waited for is new.
    void Drain() {
        Sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    }
    // Waits for a top-level window to be mapped (or unmapped) and returns when that was reported.
    std::optional<Clock::time_point> WaitFor(std::uint8_t type, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const auto now = Clock::now();
                const bool match = (event->response_type & 0x7f) == type;
                std::free(event);
                if (match) return now;
            }
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&fd, 1, 10);
        }
        return std::nullopt;
    }

private:
    void Fake(std::uint8_t type, std::uint8_t detail, int x, int y) {
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, root_, x, y, 0);
        xcb_flush(connection_);
    }
    void Sync() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    xcb_keycode_t KeyCodeOf(xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* reply = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
        xcb_keycode_t found = 9;
        if (reply != nullptr) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
            for (int i = 0; i < count * reply->keysyms_per_keycode; ++i) {
                if (syms[i] == keysym) {
                    found = static_cast<xcb_keycode_t>(setup->min_keycode +
                                                       i / reply->keysyms_per_keycode);
                    break;
                }
            }
        }
        std::free(reply);
        return found;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_keycode_t escape_ = 9;
};

// One popup: presses the right button over the icon, holds it 80 ms and releases it. Returns
// the milliseconds from the press to the popup's MapNotify when it was mapped while the button
// was held (the bare program), else from the release; closes the popup with Escape.
std::optional<double> OnePopup(XInput& input, const ostrevane::e2e::WindowInfo& icon) {
    input.Move(icon.CenterX(), icon.CenterY());
    std::this_thread::sleep_for(100ms);
    input.Drain();
    input.Button(true);
    const auto pressed = Clock::now();
    auto mapped = input.WaitFor(XCB_MAP_NOTIFY, 80ms);
    input.Button(false);
    const auto released = Clock::now();
    const auto from = mapped ? pressed : released;
    if (!mapped) mapped = input.WaitFor(XCB_MAP_NOTIFY, 3s);
    std::this_thread::sleep_for(100ms);
    input.Drain();
    input.Escape();
    input.WaitFor(XCB_UNMAP_NOTIFY, 3s);
    std::this_thread::sleep_for(200ms);
    if (!mapped) return std::nullopt;
    return std::chrono::duration<double, std::milli>(*mapped - from).count();
}

void BM_PopupBesideBareTray(benchmark::State& state) {
    ostrevane::e2e::E2eSession session("popup-bench", "popup_bench_artefacts");
    session.StartSessionBus();
    session.StartTray();
    {
        std::ofstream list(session.AppFolder() / "Progams.lst", std::ios::binary);
        for (int i = 1; i <= 10; ++i) {
            list << "\"Program " << i << "\",\"/usr/bin/true --entry " << i << "\",0\r\n";
        }
    }
    session.StartProgram(program);
    session.StartOtherProgram({OSTREVANE_BARE_TRAY_APP});
    std::optional<ostrevane::e2e::WindowInfo> icon, bare;
    ostrevane::e2e::WaitUntil(
        [&] {
            icon = session.TrayIcon("Ostrevane");
            bare = session.TrayIcon("BareTray");
            return icon && bare;
        },
        20s);
    if (!icon || !bare) {
        state.SkipWithError("an icon never came to the tray");
        return;
    }
    std::this_thread::sleep_for(1s);  // the splash is gone and the memory released
    XInput input(session.Display());
    std::vector<double> bareTimes, popupTimes;
    for (auto _ : state) {
        const auto bareTime = OnePopup(input, *bare);
        const auto popupTime = OnePopup(input, *icon);
        if (!bareTime || !popupTime) {
            state.SkipWithError("a popup did not open");
            return;
        }
        bareTimes.push_back(*bareTime);
        popupTimes.push_back(*popupTime);
    }
    state.counters["bare_ms"] = Median(bareTimes);
    state.counters["popup_ms"] = Median(popupTimes);
    state.counters["ratio"] = Median(popupTimes) / std::max(Median(bareTimes), 1e-9);
    // The first popup after the splash makes its fonts (and reads the font configuration)
    // again; a median of nine hides what that costs.
    state.counters["first_popup_ms"] = popupTimes.front();
}
BENCHMARK(BM_PopupBesideBareTray)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 2) return 1;
    if (argc == 2) program = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
