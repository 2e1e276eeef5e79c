// The tray form's load through the Qt layer offscreen (the list file read, the launch items
// built, the icon added), at 10 and at 32,767 entries: targets 30 ms and 300 ms; the popup's
// first showing after it on a 1024x768 screen (target 100 ms at 32,767 entries), and what a
// StatusNotifierItem host's menu costs to fill. And the time
// from choosing a launch item to the started program's exec, beside a bare posix_spawn of the
// same program: target within 1.5 times.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "list/module1.h"
#include "platform/memory/memory_file_system.h"
#include "platform/memory/memory_forms.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_tray.h"
#include "platform/memory/memory_windows_folder.h"
#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/forms/qt_message_boxes.h"
#include "platform/qt/forms/qt_program_icon.h"
#include "platform/qt/system/qt_file_system.h"
#include "platform/qt/system/qt_shell.h"
#include "platform/qt/system/qt_windows_folder.h"
#include "platform/qt/tray/qt_menu.h"
#include "platform/qt/tray/qt_tray.h"
#include "runtime/menu_control_array.h"
#include "tray/frm_icon.h"

extern char** environ;

namespace {

using namespace ostrevane;

void WriteList(const std::string& path, int entries) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= entries; ++i) {
        out << "\"Program " << i << "\",\"/usr/bin/program-" << i << " --option\"," << (i % 3)
            << "\r\n";
    }
}

// The program's Qt services around a list file of `entries` programs, with no tray to wait for.
struct TrayProgram {
    explicit TrayProgram(int entries) { WriteList(listFile, entries); }

    static QtTray::Options NoTray() {
        QtTray::Options options;
        options.waitForTray = false;  // no tray offscreen: the icon is created at once
        options.statusNotifierHostPresent = [] { return false; };
        options.xembedTrayPresent = [] { return false; };
        return options;
    }

    QTemporaryDir folder;
    const std::string listFile = (folder.path() + "/Progams.lst").toStdString();
    QtFormsRuntime runtime{ProgramIcon()};
    QtMessageBoxes boxes{"Ostrevane"};
    QtFileSystem files;
    QtWindowsFolder windowsFolder;
    QtShell shell;
    QtTray tray{runtime, ProgramIcon(), NoTray()};
};

// The tray form on the program's services, loaded as the program loads it: the list file read,
// the launch items built, the icon added.
struct LoadedTrayForm {
    explicit LoadedTrayForm(TrayProgram& program)
        : module1({.files = program.files,
                   .boxes = program.boxes,
                   .windowsFolder = program.windowsFolder},
                  program.listFile),
          icon({.runtime = program.runtime,
                .windows = program.tray.Windows(),
                .notifyIcons = program.tray.Icons(),
                .menus = program.tray.Menus(),
                .shell = program.shell,
                .boxes = program.boxes},
               module1) {
        icon.Load();
    }
    QtMenu& Popup() { return static_cast<QtMenu&>(icon.mnuPopUp()); }
    // Unloaded, with what Qt deletes later deleted now: the next load starts where this one did.
    void Unload() {
        icon.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Module1 module1;
    frmIcon icon;
};

void BM_TrayFormLoad(benchmark::State& state) {
    TrayProgram program(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LoadedTrayForm form(program);
        benchmark::DoNotOptimize(form.icon.IsLoaded());

        state.PauseTiming();
        if (form.icon.mnuLaunch().UBound() != state.range(0)) state.SkipWithError("items missing");
        form.Unload();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrayFormLoad)->Arg(10)->Arg(32767)->Unit(benchmark::kMillisecond);

// What a StatusNotifierItem host's menu costs after the load: the QMenu that is exported takes
// the launch items, in time that grows with the square of their number, inside Qt. It is done
// from the event loop once the icon is shown on such a host; the popup does not wait for it.
void BM_ExportedMenuHandOver(benchmark::State& state) {
    TrayProgram program(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        LoadedTrayForm form(program);
        state.ResumeTiming();
        QMenu* menu = form.Popup().Widget();
        benchmark::DoNotOptimize(menu);
        state.PauseTiming();
        if (menu->actions().size() != state.range(0) + 5) state.SkipWithError("items missing");
        form.Unload();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportedMenuHandOver)->Arg(10)->Arg(32767)->Unit(benchmark::kMillisecond);

// The first showing of the popup after the load, as the user sees it: the popup given the
// items, laid out and its window shown and painted on a 1024x768 screen, then closed. Outside
// the timing: it fits on the screen, and End reaches "Exit Ostrel".
void BM_FirstPopup(benchmark::State& state) {
    TrayProgram program(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        LoadedTrayForm form(program);
        state.ResumeTiming();
        QMenu* menu = form.Popup().PreparePopup(QPoint(0, 0));
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        state.PauseTiming();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &end);
        // (The offscreen platform nudges a window at the screen's top-left corner by the frame
        // it pretends to draw, so the popup's size is checked rather than its place.)
        if (menu->height() > 768 || menu->width() > 1024 || !menu->activeAction() ||
            menu->activeAction()->text() != "Exit Ostrel") {
            state.SkipWithError("the popup ran off the screen or its last item is out of reach");
            break;
        }
        menu->hide();
        form.Unload();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPopup)->Arg(10)->Arg(32767)->Unit(benchmark::kMillisecond);

// A program that does nothing, so the measure is the start and not the work.
const char* kProgram = "/bin/true";

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Both starts return once the program has executed: posix_spawn waits for the exec, and the
// Shell knows before it returns. They take turns, so a busy machine slows both alike; the
// counters give the medians and their ratio.
void BM_LaunchBesideBarePosixSpawn(benchmark::State& state) {
    MemoryFileSystem files;
    MemoryMessageBoxes boxes;
    MemoryWindowsFolder windowsFolder;
    MemoryFormsRuntime runtime;
    MemoryTray tray;
    QtShell shell;
    files.Put("/bench/Progams.lst", std::string("\"True\",\"") + kProgram + "\",0\r\n");
    Module1 module1({files, boxes, windowsFolder}, "/bench/Progams.lst");
    frmIcon icon({.runtime = runtime,
                  .windows = tray,
                  .notifyIcons = tray,
                  .menus = tray,
                  .shell = shell,
                  .boxes = boxes},
                 module1);
    icon.Load();
    char* argv[] = {const_cast<char*>(kProgram), nullptr};

    std::vector<double> bare, launch;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, kProgram, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("posix_spawn failed");
        }
        bare.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        waitpid(pid, nullptr, 0);

        start = std::chrono::steady_clock::now();
        icon.mnuLaunch_Click(1);
        launch.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (!boxes.Boxes().empty()) state.SkipWithError("the program did not start");
    state.counters["bare_us"] = Median(bare);
    state.counters["launch_us"] = Median(launch);
    state.counters["ratio"] = Median(launch) / Median(bare);
}
BENCHMARK(BM_LaunchBesideBarePosixSpawn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // An offscreen screen of 1024x768, the size the popup must fit on.
    QTemporaryDir config;
    const QString screens = config.filePath("screens.json");
    if (QFile file(screens); file.open(QIODevice::WriteOnly)) {
        file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1024,)"
                   R"( "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toLocal8Bit().constData(), 0);
    QApplication app(argc, argv);
    if (QGuiApplication::primaryScreen()->size() != QSize(1024, 768)) {
        fprintf(stderr, "the screen is not 1024x768: the popup's figures do not count\n");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
