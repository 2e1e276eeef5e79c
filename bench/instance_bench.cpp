// A second start's hand-over to the running copy, process start to exit, beside a Qt core
// application that exits at once: target within 2 times. The running copy is the real program,
// offscreen, in a folder of its own; each second start asks it to open the editor, which it
// brings forward (the request takes the same road as the popup's, and leaves nothing open to
// close between rounds).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs a program to its end and returns how long that took, or a negative value on failure.
double TimeRun(const std::string& program, const std::vector<std::string>& arguments,
               char** environment) {
    std::vector<std::string> texts = {program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environment) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double took = Milliseconds(std::chrono::steady_clock::now() - start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

void BM_SecondStartBesideBareCoreApplication(benchmark::State& state) {
    QTemporaryDir root;
    const QString app = root.filePath("app");
    QDir().mkpath(app);
    QDir().mkpath(root.filePath("runtime"));
    const std::string program = (app + "/ostrevane").toStdString();
    // The executable a user starts and the GUI program beside it that it becomes.
    QFile::copy(OSTREVANE_EXECUTABLE, app + "/ostrevane");
    QFile::copy(OSTREVANE_GUI_EXECUTABLE, app + "/ostrevane-gui");
    QFile list(app + "/Progams.lst");
    if (!list.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write the list");
    list.write("\"True\",\"/bin/true\",0\r\n");
    list.close();

    std::vector<std::string> texts = {
        "QT_QPA_PLATFORM=offscreen",
        "HOME=" + root.path().toStdString(),
        "XDG_CONFIG_HOME=" + root.filePath("config").toStdString(),
        "XDG_DATA_HOME=" + root.filePath("data").toStdString(),
        "XDG_RUNTIME_DIR=" + root.filePath("runtime").toStdString(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + root.filePath("no-bus").toStdString(),
        "PATH=/usr/bin:/bin",
    };
    std::vector<char*> environment;
    for (std::string& text : texts) environment.push_back(text.data());
    environment.push_back(nullptr);

    std::string programText = program;
    char* argv[] = {programText.data(), nullptr};
    pid_t first = 0;
    if (posix_spawn(&first, program.c_str(), nullptr, nullptr, argv, environment.data()) != 0) {
        state.SkipWithError("cannot start the program");
        return;
    }
    // Until the running copy listens, and then answers: a second start made before the first
    // has taken the lock could become the running copy itself, and never end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto listening = [&] {
        return !QDir(root.filePath("runtime")).entryList({"*.socket"}, QDir::System).isEmpty();
    };
    while (!listening() || TimeRun(program, {"--edit"}, environment.data()) < 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            state.SkipWithError("the running copy never answered");
            kill(first, SIGKILL);
            waitpid(first, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    std::vector<double> bare, second;
    for (auto _ : state) {
        bare.push_back(TimeRun(OSTREVANE_BARE_CORE_APP, {}, environment.data()));
        second.push_back(TimeRun(program, {"--edit"}, environment.data()));
        if (bare.back() < 0 || second.back() < 0) state.SkipWithError("a start failed");
    }
    state.counters["bare_ms"] = Median(bare);
    state.counters["second_start_ms"] = Median(second);
    state.counters["ratio"] = Median(second) / std::max(Median(bare), 1e-9);
    kill(first, SIGTERM);
    waitpid(first, nullptr, 0);
}
BENCHMARK(BM_SecondStartBesideBareCoreApplication)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
