#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>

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

// The splash's pictures as the program's Wayland connection logs them (WAYLAND_DEBUG=client):
// every request the program sends and every event it gets, one per line, such as
//   [1010791.718]  -> wl_surface@9.frame(new id wl_callback@28)
//   [1010800.973] wl_callback@28.done(14457179)
struct SplashPictures {
    bool configured = false;  // the first configure was acknowledged
    int committed = 0;        // new pictures committed after that
    int shown = 0;            // frame callbacks of those the compositor answered: it drew them
    std::string log;          // the lines read, for the failure message
};

// The object named after `prefix` on a line, "" when the line has none: "wl_surface@9" for
// prefix "wl_surface@".
std::string Object(const std::string& line, const std::string& prefix, std::size_t from = 0) {
    const std::size_t at = line.find(prefix, from);
    if (at == std::string::npos) return {};
    std::size_t end = at + prefix.size();
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
    return line.substr(at, end - at);
}

// Reads the log of one start of the program: the splash is the toplevel of 487 x 248 pixels.
SplashPictures ReadSplashPictures(std::istream& log) {
    SplashPictures pictures;
    std::map<std::string, std::string> surfaceOf;  // xdg_surface -> wl_surface
    std::map<std::string, std::string> xdgOf;      // xdg_toplevel -> xdg_surface
    std::string surface, xdg, toplevel;            // the splash's, once known
    std::set<std::string> framesAsked;
    bool attached = false;
    std::string line;
    while (std::getline(log, line)) {
        const bool request = line.find("-> ") != std::string::npos;
        if (request && line.find(".get_xdg_surface(") != std::string::npos) {
            surfaceOf[Object(line, "xdg_surface@")] = Object(line, "wl_surface@");
        } else if (request && line.find(".get_toplevel(") != std::string::npos) {
            xdgOf[Object(line, "xdg_toplevel@")] = Object(line, "xdg_surface@");
        } else if (toplevel.empty() && request &&
                   line.find(".set_min_size(" + std::to_string(kSplashWidth) + ", " +
                             std::to_string(kSplashHeight) + ")") != std::string::npos) {
            toplevel = Object(line, "xdg_toplevel@");
            xdg = xdgOf[toplevel];
            surface = surfaceOf[xdg];
        }
        if (surface.empty()) continue;
        if (line.find(surface + ".") != std::string::npos ||
            line.find(xdg + ".") != std::string::npos ||
            line.find("wl_callback@") != std::string::npos) {
            pictures.log += line.substr(0, 90) + "\n";
        }
        if (request && line.find(xdg + ".ack_configure(") != std::string::npos) {
            pictures.configured = true;
        } else if (request && line.find(toplevel + ".destroy(") != std::string::npos) {
            break;
        } else if (!pictures.configured) {
            continue;
        } else if (request && line.find(surface + ".frame(") != std::string::npos) {
            framesAsked.insert(Object(line, "wl_callback@"));
        } else if (request && line.find(surface + ".attach(") != std::string::npos) {
            attached = true;
        } else if (request && line.find(surface + ".commit(") != std::string::npos) {
            if (std::exchange(attached, false)) ++pictures.committed;
        } else if (!request && line.find(".done(") != std::string::npos) {
            pictures.shown += framesAsked.erase(Object(line, "wl_callback@")) ? 1 : 0;
        }
    }
    return pictures;
}

// The real program on a headless sway, ten times: while the splash animates, each pause hands
// the window's new picture to the compositor, and the compositor draws them, in every run.
//
// What the compositor drew is read from the program's own Wayland connection: with each new
// picture the program asks for a frame callback, which the compositor answers when it has drawn
// the window with that picture (or a later one). Grabbing the output with grim was tried first
// and is kept for the artefacts only: on a machine under load a grab takes some 0.3 s, and the
// grabs, started one after another, loaded the compositor enough that one run in about twelve
// caught only two or three of the pictures it had drawn.
TEST(SplashOnWayland, TheCompositorDrawsTheTitleGrowingInEveryRun) {
    WaylandSession session("wayland-splash", ArtefactFolder());
    std::ofstream(session.AppFolder() / "Progams.lst", std::ios::binary)
        << "\"Shell\",\"/bin/true\",0\r\n";
    const fs::path programLog = session.Artefacts() / (session.Name() + "-program.log");
    constexpr int kRuns = 10;
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::error_code none;
        const auto logStart = fs::exists(programLog) ? fs::file_size(programLog, none) : 0;
        const auto started = Clock::now();
        session.StartProgram(ProgramUnderTest(), {{"WAYLAND_DEBUG", "client"}});
        // Looked for as often as the compositor answers: the animation lasts a third of a second.
        std::optional<SwayWindow> splash;
        while (!(splash = Splash(session)) && Clock::now() - started < 20s) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(splash.has_value()) << "no splash on screen";
        RecordProperty("run_" + std::to_string(run) + "_splash_after_ms",
                       static_cast<int>((Clock::now() - started) / 1ms));

        // A few grabs, one at a time, for the eye: kept from the first run.
        const auto seen = Clock::now();
        std::vector<fs::path> grabs;
        while (run == 1 && Clock::now() - seen < 1200ms) {
            if (session.GrabsInFlight() == 0) {
                grabs.push_back(session.Artefacts() / (session.Name() + "-grab-" +
                                                       std::to_string(grabs.size()) + ".ppm"));
                session.StartGrab(*splash, grabs.back());
            }
            std::this_thread::sleep_for(5ms);
        }
        session.WaitForGrabs();
        std::string rows;
        for (const fs::path& grab : grabs) {
            const QImage picture(QString::fromStdString(grab.string()));
            rows += std::to_string(picture.isNull() ? -2 : TitleBaseRow(picture)) + " ";
        }
        if (!rows.empty()) RecordProperty("grabbed_title_rows", rows);

        // The animation is over well before the splash hands over to the tray, 3 s later.
        std::this_thread::sleep_until(started + 2s);
        session.SignalProgram(SIGTERM);
        EXPECT_EQ(session.WaitForProgramExit(), 0);

        std::ifstream log(programLog, std::ios::binary);
        log.seekg(static_cast<std::streamoff>(logStart));
        const SplashPictures pictures = ReadSplashPictures(log);
        ASSERT_TRUE(pictures.configured) << "the splash was never configured\n" << pictures.log;
        // After the animation the splash is drawn at most twice more (the slid lines, and
        // what the event loop paints once the load has returned): the rest were drawn while
        // the title grew.
        EXPECT_GE(pictures.shown, 4 + 2) << pictures.committed << " pictures committed, "
                                         << pictures.shown << " drawn by the compositor\n"
                                         << pictures.log;
        RecordProperty("run_" + std::to_string(run) + "_pictures",
                       std::to_string(pictures.committed) + " committed, " +
                           std::to_string(pictures.shown) + " drawn");
    }
}

}  // namespace
}  // namespace ostrevane::e2e
