#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>
#include <thread>

#include "e2e/e2e_session.h"
#include "e2e/wayland_programs.h"
#include "e2e/wayland_session.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The splash's client area, 7305 x 3720 twips at 96 dots per inch.
constexpr int kSplashWidth = 487;
constexpr int kSplashHeight = 248;
// Where the growing title is drawn, right of the picture and above the lines that slide in
// once it has grown: 112 <= x < 447, y < 136.
constexpr int kTitleLeft = 112, kTitleRight = 447, kTitleBottom = 136;

// The lowest row of the title's text in a picture of the splash, -1 when no text is there. The
// title moves down as it grows, so this row grows with it.
int TitleBaseRow(const QImage& splash) {
    const QRgb background = splash.pixel(2, splash.height() - 2);
    const auto differs = [&](QRgb pixel) {
        return std::abs(qRed(pixel) - qRed(background)) +
                   std::abs(qGreen(pixel) - qGreen(background)) +
                   std::abs(qBlue(pixel) - qBlue(background)) >
               96;
    };
    for (int y = std::min(kTitleBottom, splash.height()) - 1; y >= 0; --y) {
        for (int x = kTitleLeft; x < std::min(kTitleRight, splash.width()); ++x) {
            if (differs(splash.pixel(x, y))) return y;
        }
    }
    return -1;
}

std::optional<SwayWindow> Splash(const WaylandSession& session) {
    for (const SwayWindow& window : session.Windows()) {
        if (window.appId == "ostrevane" && window.width == kSplashWidth &&
            window.height == kSplashHeight) {
            return window;
        }
    }
    return std::nullopt;
}

// The real program on a headless sway: the compositor is grabbed over and over while the splash
// animates, and the grabs must show the title growing, in every run.
// Not yet run by the test command: on a loaded machine a grab takes about 0.3 s and about one
// run in twelve catches only two or three pictures, so the test fails on the machine, not on
// the program. Run it by hand with --gtest_also_run_disabled_tests.
TEST(SplashOnWayland, DISABLED_TheCompositorShowsTheTitleGrowingInEveryRun) {
    WaylandSession session("wayland-splash", ArtefactFolder());
    std::ofstream(session.AppFolder() / "Progams.lst", std::ios::binary)
        << "\"Shell\",\"/bin/true\",0\r\n";
    constexpr int kRuns = 10;
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto started = Clock::now();
        session.StartProgram(ProgramUnderTest());
        // Looked for as often as the compositor answers: the animation lasts a third of a second.
        std::optional<SwayWindow> splash;
        while (!(splash = Splash(session)) && Clock::now() - started < 20s) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(splash.has_value()) << "no splash on screen";
        RecordProperty("run_" + std::to_string(run) + "_splash_after_ms",
                       static_cast<int>((Clock::now() - started) / 1ms));

        // Grabs overlap, started a few milliseconds apart, so that a slow grabber still sees
        // most of the compositor's frames while the animation lasts, and a while after.
        const fs::path folder = session.Root() / ("grabs-" + std::to_string(run));
        fs::create_directories(folder);
        std::vector<fs::path> grabs;
        const auto seen = Clock::now();
        while (Clock::now() - seen < 1200ms) {
            if (session.GrabsInFlight() < 8) {
                grabs.push_back(folder / (std::to_string(grabs.size()) + ".ppm"));
                session.StartGrab(*splash, grabs.back());
            }
            std::this_thread::sleep_for(6ms);
        }
        session.WaitForGrabs();

        // Each picture of the splash is told by where its title ends.
        std::set<int> titleRows;
        std::string rows;
        for (std::size_t i = 0; i < grabs.size(); ++i) {
            QImage picture(QString::fromStdString(grabs[i].string()));
            if (picture.isNull()) continue;
            const int row = TitleBaseRow(picture);
            if (row >= 0) titleRows.insert(row);
            rows += std::to_string(row) + " ";
            if (run == 1) {
                picture.save(QString::fromStdString(
                    (session.Artefacts() / (session.Name() + "-grab-" + std::to_string(i) + ".png"))
                        .string()));
            }
        }
        EXPECT_GE(titleRows.size(), 4u)
            << grabs.size() << " grabs, the title ending at rows " << rows;
        RecordProperty("run_" + std::to_string(run) + "_title_rows", rows);

        session.SignalProgram(SIGTERM);
        EXPECT_EQ(session.WaitForProgramExit(), 0);
    }
}

}  // namespace
}  // namespace ostrevane::e2e
