// How long the splash's load takes beyond its 32 pauses of 11 ms, with the Qt layer offscreen:
// creating the controls, the growth steps, the repaints made inside the pauses and the
// 3120-step slide. The target is at most 25 ms beyond the 352 ms of pauses. The first load in
// the process also pays for the font database and the first glyphs; it is reported apart.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <cstdlib>

#include "platform/qt/forms/qt_forms_runtime.h"
#include "runtime/app.h"
#include "screens/frm_splash.h"

namespace {

constexpr double kPausesMs = 32 * 11;

QIcon BenchIcon() {
    QPixmap picture(64, 64);
    picture.fill(Qt::darkBlue);
    return QIcon(picture);
}

// One load of the splash, unloaded again afterwards; returns how long the load took.
double TimedLoad(ostrevane::FormsRuntime& runtime, const ostrevane::AppInfo& app) {
    ostrevane::frmSplash splash(runtime, app, [] {});
    QElapsedTimer clock;
    clock.start();
    splash.Load();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    splash.Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

void BM_SplashFormLoad(benchmark::State& state) {
    ostrevane::QtFormsRuntime runtime(BenchIcon());
    const ostrevane::AppInfo app = ostrevane::BuiltInAppInfo();
    const double firstMs = TimedLoad(runtime, app);
    double totalMs = 0;
    double worstMs = 0;
    for (auto _ : state) {
        const double ms = TimedLoad(runtime, app);
        totalMs += ms;
        if (ms > worstMs) worstMs = ms;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["beyond_pauses_ms"] = totalMs / iterations - kPausesMs;
    state.counters["worst_beyond_pauses_ms"] = worstMs - kPausesMs;
    state.counters["first_beyond_pauses_ms"] = firstMs - kPausesMs;
}
BENCHMARK(BM_SplashFormLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
