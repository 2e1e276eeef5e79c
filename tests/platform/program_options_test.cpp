/*
 * Starts the built programs as separate processes and checks their exit status and what they
 * print. RunProgram hands over a fixed PATH and HOME and the variables a test names, so the
 * tester's own session does not leak in. CopyFront sets up a folder for the tests that depend on
 * what lies beside the program. One of these keeps a first copy running while a second start goes
 * through RunProgram. The last test starts no process: it calls GraphicalSessionAvailable with a
 * lookup into a map.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/child_process.h"
#include "platform/qt/graphical_session.h"

namespace ostrevane {
namespace {

// The status is the exit code, or 128 plus the signal's number. It stays -1 when the program could
// not be started or waited for, which matches no status the tests expect.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the built program with only the given environment and collects what it prints.
Outcome RunProgram(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment,
                   const std::string& program = OSTREVANE_EXECUTABLE) {
    std::vector<std::string> argvTexts = {program};
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envTexts = {"PATH=/usr/bin:/bin", "HOME=/nonexistent"};
    for (const auto& [key, value] : environment) envTexts.push_back(key + "=" + value);
    std::vector<char*> argv, envp;
    // Pointers are taken only now that both vectors are complete: a later push_back could move the
    // strings and leave the pointers dangling.
    for (std::string& text : argvTexts) argv.push_back(text.data());
    for (std::string& text : envTexts) envp.push_back(text.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the pipe ends themselves out of the program; only the duplicates that
    // dup2 makes below stay open in it.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    // A program that reads its input gets an end of file at once and does not wait for the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // The path is used as it stands, with no search through PATH. Failure comes back as an error
    // number, not through errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends have to go: while one is open, read never reports the end of the
    // output and poll waits out its time.
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome outcome;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&outcome.out, &outcome.err};
    int open = 2;
    // Both pipes are served together, because a program that fills one while only the other is
    // read would block. The ten seconds limit the wait for the next output, not the whole run.
    while (spawned == 0 && open > 0 && poll(fds, 2, 10000) > 0) {
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not just POLLIN: a pipe closed with nothing left in it may report
            // POLLHUP alone, and the read below then finds the end.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                // poll skips negative descriptors, so this pipe is no longer watched. The real
                // descriptor is still in outPipe or errPipe and is closed after the loop.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) return {};
    // The way a shell counts: a program killed by signal 11 gives 139.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

bool StartsWith(const std::string& text, const std::string& start) {
    // compare cuts the range to the text's length, so a text shorter than the start is simply
    // unequal and nothing is thrown.
    return text.compare(0, start.size(), start) == 0;
}

// None of these needs a display: none may touch one, so none sees DISPLAY.
TEST(ProgramOptions, HelpVersionAndUsageErrorsAnswerWithoutADisplay) {
    const std::string version = "Ostrevane " OSTREVANE_VERSION "\n";
    for (const char* option : {"--version", "-v"}) {
        const Outcome o = RunProgram({option}, {});
        EXPECT_EQ(o.status, 0) << option;
        EXPECT_EQ(o.out, version) << option;
        EXPECT_EQ(o.err, "") << option;
    }

    const Outcome help = RunProgram({"--help"}, {});
    EXPECT_EQ(help.status, 0);
    // The usage line is expected to hold the full path that RunProgram starts, while the error
    // lines below begin with the bare name.
    EXPECT_TRUE(StartsWith(help.out, "Usage: " OSTREVANE_EXECUTABLE " [options]\n")) << help.out;
    for (const char* option : {"--help", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.out.find("-platform"), std::string::npos) << "Qt's own options stay hidden";
    EXPECT_EQ(help.err, "");

    // The second case also holds a valid option: the error wins, and no version is printed.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } wrong[] = {
        {{"--bogus"}, "ostrevane: Unknown option 'bogus'.\n"},
        {{"-x", "--version"}, "ostrevane: Unknown option 'x'.\n"},
        {{"stray"}, "ostrevane: Unexpected argument 'stray'.\n"},
        {{"-platform"}, "ostrevane: Missing value after '-platform'.\n"},
    };
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.arguments.front());
        const Outcome o = RunProgram(c.arguments, {});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(StartsWith(o.err, c.error)) << o.err;
        // The expected usage is the output of --help from above, so the two texts cannot drift
        // apart.
        EXPECT_TRUE(o.err.find(help.out) != std::string::npos) << "the usage follows the error";
    }
}

TEST(ProgramOptions, WithoutAGraphicalSessionOneLineAndStatusOne) {
    // Each case lacks the display its platform needs. WAYLAND_DISPLAY is no help to xcb, and the
    // -platform option beats the variable that names offscreen. The last case expects -session and
    // its value to be accepted: a usage error would give status 2.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
    } cases[] = {
        {"nothing set", {}, {}},
        {"xcb asked for, only Wayland there",
         {},
         {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}},
        {"-platform xcb over QT_QPA_PLATFORM",
         {"-platform", "xcb"},
         {{"QT_QPA_PLATFORM", "offscreen"}}},
        {"a session restart", {"-session", "1234"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = RunProgram(c.arguments, c.environment);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        // The whole error output is compared, so one extra line from Qt would fail the test.
        EXPECT_EQ(o.err, NoGraphicalSessionMessage().toStdString() + "\n");
    }
}

// A copy of the program a user starts, in a folder of its own, with or without its GUI program.
std::string CopyFront(const TempFolder& folder, bool withGui) {
    namespace fs = std::filesystem;
    // copy_file carries the permission bits along, so the copy can be run. It throws if the target
    // exists, which allows one call per folder.
    fs::copy_file(OSTREVANE_EXECUTABLE, folder / "ostrevane");
    if (withGui) fs::copy_file(OSTREVANE_GUI_EXECUTABLE, folder / "ostrevane-gui");
    return folder / "ostrevane";
}

TEST(Front, WithoutItsGuiProgramOneLineAndStatusOne) {
    TempFolder folder;
    const std::string front = CopyFront(folder, false);
    // The offscreen platform needs no display, so the start gets past that check, and the runtime
    // folder holds no socket of a running copy.
    const Outcome o = RunProgram(
        {}, {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", folder.Path().string()}}, front);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    // The message names the installed folder, written relative to the front's own, and not the
    // place beside the front.
    EXPECT_EQ(o.err, "ostrevane: its GUI program is missing: " + folder / "../lib/ostrevane" +
                         "/ostrevane-gui\n");
}

// The first start becomes the GUI program in its own process: whoever started it (a session
// manager, a test) keeps the process id of the running copy, and the list stays beside the
// program the user started.
TEST(Front, TheFirstStartBecomesTheRunningCopyInTheSameProcess) {
    using namespace std::chrono_literals;
    TempFolder folder;
    const std::string front = CopyFront(folder, true);
    // A runtime folder of its own keeps other sockets out, so any .socket file found there comes
    // from this test.
    const std::string runtime = folder / "runtime";
    std::filesystem::create_directory(runtime);
    // HOME lies inside the folder, so a list that went to the configuration folder would turn up
    // where it is looked for below. The bus address leads nowhere, which keeps the program off the
    // tester's session bus.
    std::vector<std::string> envTexts = {"PATH=/usr/bin:/bin", "HOME=" + folder.Path().string(),
                                         "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime,
                                         "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
    std::vector<char*> envp;
    for (std::string& text : envTexts) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string frontText = front;
    char* argv[] = {frontText.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, front.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    const auto listening = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
            if (entry.path().extension() == ".socket") return true;
        }
        return false;
    };
    const auto ready = [&] {
        // Waits for the socket and the list, since either may appear first and both are checked
        // below.
        return listening() && std::filesystem::exists(folder / "Progams.lst");
    };
    // The time limit only ends the waiting; the checks after the loop then tell which part is
    // absent.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!ready() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(listening()) << "the running copy never listened";
    // The process id is the one posix_spawn gave for the front, yet its executable is now the GUI
    // program: the front was replaced by exec and did not start a child.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe"),
              folder.Path() / "ostrevane-gui");
    EXPECT_TRUE(std::filesystem::exists(folder / "Progams.lst")) << "the first run's list";
    EXPECT_FALSE(std::filesystem::exists(folder / ".config/ostrevane/Progams.lst"));

    // The same front and the same runtime folder lead this start to the copy that is already
    // running. Status 0 is also what tells it from a start without a display, which ends with 1.
    const Outcome second = RunProgram(
        {"--edit"}, {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", runtime}}, front);
    EXPECT_EQ(second.status, 0) << second.err;

    // Left to its default, SIGTERM would kill the process and WIFEXITED would be false. An exit
    // with 0 shows that the program handles the signal and ends in order.
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(GraphicalSession, APlatformThatNeedsADisplayNeedsItsVariable) {
    // An empty option means that -platform was not given. Then QT_QPA_PLATFORM decides, and
    // without that either display variable will do. Of a list such as "wayland;xcb" one usable
    // platform is enough: DISPLAY serves xcb here. A given option overrides the variable, so xcb
    // fails although offscreen is set.
    const struct {
        const char* option;
        std::map<std::string, std::string> environment;
        bool available;
    } cases[] = {
        {"", {}, false},
        {"", {{"DISPLAY", ":0"}}, true},
        {"", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {"", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {"", {{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true},
        {"", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {"", {{"QT_QPA_PLATFORM", "wayland-egl"}, {"DISPLAY", ":0"}}, false},
        {"", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, true},
        {"xcb", {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {"offscreen", {}, true},
    };
    for (const auto& c : cases) {
        // Stands in for reading the environment, so the cases need not change that of the test
        // process. A variable that is absent gives a null QString.
        const auto lookup = [&](const char* name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? QString() : QString::fromStdString(found->second);
        };
        // Spells out the case for a failure message, since several cases have the same empty
        // option.
        std::string what = std::string("-platform '") + c.option + "'";
        for (const auto& [key, value] : c.environment) what += " " + key + "=" + value;
        EXPECT_EQ(GraphicalSessionAvailable(QString::fromLatin1(c.option), lookup), c.available)
            << what;
    }
}

}  // namespace
}  // namespace ostrevane
