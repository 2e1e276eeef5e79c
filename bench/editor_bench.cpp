// RefreshAll with the editor open at the largest list, 32,767 entries, on the Qt layer
// offscreen: the editor's program box refilled, the list file written through the real file
// system, and the tray's launch items rebuilt as Qt menu actions. Work the refill leaves queued
// for the event loop (menu updates, deferred deletes) is counted too. Target: within 250 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/wired_program.h"
#include "editor/frm_edit.h"
#include "list/list_file.h"
#include "list/module1.h"
#include "platform/memory/memory_file_lookup.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_program_services.h"
#include "platform/memory/memory_registry.h"
#include "platform/memory/memory_shell.h"
#include "platform/memory/memory_windows_folder.h"
#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/forms/qt_program_icon.h"
#include "platform/qt/system/qt_file_system.h"
#include "platform/qt/tray/qt_tray.h"

namespace ostrevane {
namespace {

constexpr int kEntries = 32767;

// A temporary folder whose list file holds `count` entries of a typical size.
class ListFolder {
public:
    explicit ListFolder(int count) {
        char pattern[] = "/tmp/ostrevane-editor-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        folder_ = pattern;
        path_ = folder_ + "/Progams.lst";
        std::vector<Entry> entries;
        for (int i = 0; i < count; ++i) {
            entries.push_back({"Program number " + std::to_string(i),
                               "/usr/local/bin/program-" + std::to_string(i) + " --option value",
                               static_cast<std::int16_t>(i % 3)});
        }
        if (!files_.WriteFileAtomically(path_, FormatListFile(entries)).ok) std::abort();
    }
    ~ListFolder() { std::filesystem::remove_all(folder_); }

    const std::string& Path() const { return path_; }
    QtFileSystem& Files() { return files_; }

private:
    std::string folder_;
    std::string path_;
    QtFileSystem files_;
};

// The program as it runs, on the Qt layer with no tray to wait for, no programs started and no
// session to end it, started with its editor open.
struct OpenEditor {
    explicit OpenEditor(ListFolder& folder)
        : program({.runtime = runtime,
                   .boxes = boxes,
                   .files = folder.Files(),
                   .windowsFolder = windowsFolder,
                   .trayWindows = tray.Windows(),
                   .notifyIcons = tray.Icons(),
                   .menus = tray.Menus(),
                   .popup = tray.Icons(),
                   .shell = shell,
                   .registry = registry,
                   .fileLookup = fileLookup,
                   .listFileWatch = listFileWatch,
                   .endRequests = endRequests},
                  BuiltInAppInfo(), folder.Path()),
          list(program.List()),
          frmEdit(program.Editor()) {
        // The splash hands over to the tray form, which loads the list and builds the launch
        // items; the editor opens right after.
        program.Start(true);
        while (!frmEdit.IsLoaded() && !runtime.HasEnded()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        if (list.Entries().size() != kEntries) std::abort();
    }

    QtFormsRuntime runtime{ProgramIcon()};
    QtTray tray{runtime, ProgramIcon(), {.waitForTray = false}};
    MemoryMessageBoxes boxes;
    MemoryWindowsFolder windowsFolder;
    MemoryShell shell;
    MemoryRegistry registry;
    MemoryFileLookup fileLookup;
    MemoryListFileWatch listFileWatch;
    MemoryEndRequests endRequests;
    WiredProgram program;
    Module1& list;
    ostrevane::frmEdit& frmEdit;
};

void UntilIdle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_RefreshAllWithTheEditorOpen(benchmark::State& state) {
    ListFolder folder(kEntries);
    OpenEditor program(folder);
    UntilIdle();
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        program.list.RefreshAll();
        UntilIdle();
        worstMs = std::max(worstMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    if (!program.boxes.Boxes().empty()) state.SkipWithError("a warning box was shown");
    if (program.frmEdit.Controls().lstPrograms->ListCount() != kEntries) {
        state.SkipWithError("the program box was not refilled");
    }
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_RefreshAllWithTheEditorOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

// The three parts on their own, to see where the time goes.
void BM_PopulateListAlone(benchmark::State& state) {
    ListFolder folder(kEntries);
    OpenEditor program(folder);
    UntilIdle();
    for (auto _ : state) program.frmEdit.Populate_List();
}
BENCHMARK(BM_PopulateListAlone)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveListAlone(benchmark::State& state) {
    ListFolder folder(kEntries);
    OpenEditor program(folder);
    for (auto _ : state) program.list.SaveList();
}
BENCHMARK(BM_SaveListAlone)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RebuildLaunchItemsAlone(benchmark::State& state) {
    ListFolder folder(kEntries);
    OpenEditor program(folder);
    UntilIdle();
    for (auto _ : state) {
        program.list.Hooks().ClearLaunchMenu();
        program.list.Hooks().BuildLaunchMenu();
        UntilIdle();
    }
}
BENCHMARK(BM_RebuildLaunchItemsAlone)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace ostrevane

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
