#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/qt/child_process.h"
#include "platform/qt/core/qt_graphical_session.h"
#include "start/running_copy.h"

namespace ostrevane {
namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// How a test starts the program: as itself, or (when it runs as root) as the user nobody, and
// how long it waits for the start to end before it stops it; `pid` is told the process.
struct Starting {
    bool asNobody = false;
    std::chrono::milliseconds wait{5000};
    std::atomic<pid_t>* pid = nullptr;
};

// The command line that starts `program`, as nobody when asked and possible.
std::vector<std::string> CommandFor(const std::string& program, bool asNobody) {
    if (!asNobody || geteuid() != 0) return {program};
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", program};
}

// Runs the built program with only the given environment and collects what it prints.
Outcome RunProgram(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment,
                   const std::string& program = OSTREVANE_EXECUTABLE, const Starting& how = {}) {
    std::vector<std::string> argvTexts = CommandFor(program, how.asNobody);
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    std::map<std::string, std::string> variables = {{"PATH", "/usr/bin:/bin"},
                                                    {"HOME", "/nonexistent"}};
    for (const auto& [key, value] : environment) variables[key] = value;
    std::vector<std::string> envTexts;
    for (const auto& [key, value] : variables) envTexts.push_back(key + "=" + value);
    std::vector<char*> argv, envp;
    for (std::string& text : argvTexts) argv.push_back(text.data());
    for (std::string& text : envTexts) envp.push_back(text.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (how.pid != nullptr) *how.pid = pid;
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome outcome;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&outcome.out, &outcome.err};
    int open = 2;
    while (spawned == 0 && open > 0 && poll(fds, 2, static_cast<int>(how.wait.count())) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    if (spawned != 0) return {};
    // A start that did not end (a second copy where one was expected to hand over) is stopped.
    const auto deadline = std::chrono::steady_clock::now() + how.wait;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        outcome.status = -1;
        return outcome;
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

bool StartsWith(const std::string& text, const std::string& start) {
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
    EXPECT_TRUE(StartsWith(help.out, "Usage: " OSTREVANE_EXECUTABLE " [options]\n")) << help.out;
    for (const char* option : {"--help", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.out.find("-platform"), std::string::npos) << "Qt's own options stay hidden";
    EXPECT_EQ(help.err, "");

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
        EXPECT_TRUE(o.err.find(help.out) != std::string::npos) << "the usage follows the error";
    }
}

TEST(ProgramOptions, WithoutAGraphicalSessionOneLineAndStatusOne) {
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
        EXPECT_EQ(o.err, NoGraphicalSessionMessage().toStdString() + "\n");
    }
}

// A socket file with nobody listening on it.
int BoundSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE();
    return fd;
}

// A copy of the program a user starts, in a folder of its own, with or without its GUI program.
std::string CopyFront(const TempFolder& folder, bool withGui) {
    namespace fs = std::filesystem;
    fs::copy_file(OSTREVANE_EXECUTABLE, folder / "ostrevane");
    if (withGui) fs::copy_file(OSTREVANE_GUI_EXECUTABLE, folder / "ostrevane-gui");
    return folder / "ostrevane";
}

TEST(Front, WithoutItsGuiProgramOneLineAndStatusOne) {
    TempFolder folder;
    const std::string front = CopyFront(folder, false);
    const Outcome o = RunProgram(
        {}, {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", folder.Path().string()}}, front);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "ostrevane: its GUI program is missing: " + folder / "../lib/ostrevane" +
                         "/ostrevane-gui\n");
}

// A folder of this user that nobody else may use, as a runtime folder must be.
std::string PrivateFolder(const TempFolder& folder, const std::string& name) {
    const std::string path = folder / name;
    std::filesystem::create_directories(path);
    chmod(path.c_str(), 0700);
    return path;
}

// The running copy a first start became, found through the list's lock; stopped at the end.
class RunningCopy {
public:
    RunningCopy(const std::string& front, const std::string& listFile,
                const std::map<std::string, std::string>& environment, bool asNobody = false) {
        std::vector<std::string> envTexts = {"PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=offscreen",
                                             "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
        for (const auto& [key, value] : environment) envTexts.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (std::string& text : envTexts) envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> command = CommandFor(front, asNobody);
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            ADD_FAILURE() << "cannot start " << front;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Listening once the lock names a socket that exists.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(listFile + ".lock");
            std::string socket;
            if (std::getline(in, socket) && std::filesystem::exists(socket)) {
                socket_ = socket;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (socket_.empty()) ADD_FAILURE() << "the running copy never listened";
    }
    ~RunningCopy() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ADD_FAILURE() << "ended " << status;
    }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    pid_t Pid() const { return pid_; }
    const std::string& Socket() const { return socket_; }

private:
    pid_t pid_ = -1;
    std::string socket_;
};

// The first start becomes the GUI program in its own process: whoever started it (a session
// manager, a test) keeps the process id of the running copy, and the list stays beside the
// program the user started, in a folder whose name is any bytes.
TEST(Front, TheFirstStartBecomesTheRunningCopyInTheSameProcess) {
    for (const char* name : {"plain", "caf\xe9"}) {
        SCOPED_TRACE(name);
        TempFolder scratch;
        const TempFolder& top = scratch;
        const std::filesystem::path folder = top.Path() / name;
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(OSTREVANE_EXECUTABLE, folder / "ostrevane");
        std::filesystem::copy_file(OSTREVANE_GUI_EXECUTABLE, folder / "ostrevane-gui");
        const std::string front = (folder / "ostrevane").string();
        const std::string list = (folder / "Progams.lst").string();
        const std::string runtime = PrivateFolder(top, "runtime");
        const std::map<std::string, std::string> environment = {{"HOME", top.Path().string()},
                                                                {"XDG_RUNTIME_DIR", runtime}};
        const RunningCopy copy(front, list, environment);
        EXPECT_EQ(std::filesystem::path(copy.Socket()).parent_path(), runtime);
        EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(copy.Pid()) + "/exe"),
                  folder / "ostrevane-gui");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(list) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(std::filesystem::exists(list)) << "the first run's list";
        EXPECT_FALSE(std::filesystem::exists(top / ".config/ostrevane/Progams.lst"));

        const Outcome second = RunProgram({"--edit"}, environment, front);
        EXPECT_EQ(second.status, 0) << second.err;
    }
}

// One running copy per list, whatever each start's environment says about runtime folders: set,
// unset, another user's (kept by su), longer than a socket's name may be, or relative. The copy
// starts and listens in every one, and a later start in any other hands its request over.
TEST(Front, OneCopyPerListWhateverTheRuntimeFolder) {
    // As root, the starts run as the user nobody, for whom another user's folder is closed.
    const bool asNobody = geteuid() == 0;
    const uid_t user = asNobody ? 65534 : geteuid();
    TempFolder top;
    chmod(top.Path().c_str(), 0755);
    const std::string home = PrivateFolder(top, "home");
    chown(home.c_str(), user, user);
    const std::string front = CopyFront(top, true);
    std::filesystem::copy_file(front, home + "/ostrevane");
    std::filesystem::copy_file(top / "ostrevane-gui", home + "/ostrevane-gui");
    const std::string program = home + "/ostrevane";
    const std::string list = home + "/Progams.lst";
    const std::string own = PrivateFolder(top, "run/user");
    const std::string longer = PrivateFolder(top, "run/" + std::string(100, 'r'));
    for (const std::string& folder : {top / "run", own, longer}) chown(folder.c_str(), user, user);
    chmod((top / "run").c_str(), 0755);
    const std::string other = PrivateFolder(top, "run/other");  // root's, or this user's
    const std::map<std::string, std::string> none;
    const struct {
        const char* what;
        std::map<std::string, std::string> copy, later;
    } cases[] = {
        {"set, then unset", {{"XDG_RUNTIME_DIR", own}}, none},
        {"unset, then set", none, {{"XDG_RUNTIME_DIR", own}}},
        {"another user's, then the user's",
         {{"XDG_RUNTIME_DIR", other}},
         {{"XDG_RUNTIME_DIR", own}}},
        {"too long, then unset", {{"XDG_RUNTIME_DIR", longer}}, none},
        {"relative, then set", {{"XDG_RUNTIME_DIR", "run/user"}}, {{"XDG_RUNTIME_DIR", own}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto copyEnvironment = c.copy;
        copyEnvironment["HOME"] = home;
        const RunningCopy copy(program, list, copyEnvironment, asNobody);
        for (const char* request : {"--menu", "--edit"}) {
            const Outcome later = RunProgram({request}, c.later, program, {.asNobody = asNobody});
            EXPECT_EQ(later.status, 0) << request << ": " << later.err;
            EXPECT_EQ(later.err, "") << request;
        }
    }
}

// Nothing another user made is used, trusted or taken for a running copy: not a folder, lock or
// listening socket of the names the program would use in the temporary folder, nor a socket the
// other user listens on.
TEST(Front, WhatAnotherUserMakesIsNeverTakenForTheRunningCopy) {
    if (geteuid() != 0) GTEST_SKIP() << "another user needs root to make";
    TempFolder top;
    chmod(top.Path().c_str(), 0755);
    const std::string front = CopyFront(top, true);
    const std::string list = top / "Progams.lst";
    const std::string temporary = top / "tmp";
    std::filesystem::create_directory(temporary);
    chmod(temporary.c_str(), 01777);
    const std::string key = RunningCopyKey(list);
    const std::string uid = std::to_string(geteuid());

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    if (other == 0) {
        if (!BecomeUnprivileged()) _exit(1);
        // The names a copy of this user would take: its own private folder and, beside it,
        // a lock and a socket named from the user and the list.
        const std::string folder = temporary + "/ostrevane-" + uid;
        mkdir(folder.c_str(), 0777);
        const std::string stem = temporary + "/ostrevane-" + uid + "-" + key;
        close(open((stem + ".lock").c_str(), O_CREAT | O_WRONLY, 0666));
        std::vector<int> listeners;
        for (const std::string& path :
             {stem + ".socket", folder + "/ostrevane-" + key + ".socket"}) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                listen(fd, 64) != 0) {
                _exit(1);
            }
            chmod(path.c_str(), 0777);
            listeners.push_back(fd);
        }
        if (write(ready[1], "x", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the other user's names were not made";
    close(ready[0]);

    const std::map<std::string, std::string> environment = {{"HOME", top.Path().string()},
                                                            {"TMPDIR", temporary}};
    {
        const RunningCopy copy(front, list, environment);
        EXPECT_EQ(copy.Socket().rfind(temporary + "/ostrevane-" + uid + "/", 0), std::string::npos)
            << copy.Socket();
        const Outcome later = RunProgram({"--edit"}, environment, front);
        EXPECT_EQ(later.status, 0) << later.err;
    }
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

// A burst of starts while the first one is still starting on a loaded machine: it holds the lock
// and takes longer to begin listening than a request's answer may take (here it is held up for
// six seconds). Every later start waits for it, hands its request over and ends with status 0,
// and it stays the one copy.
TEST(Front, ABurstOfStartsWaitsForTheCopyThatIsStillStarting) {
    TempFolder top;
    const std::string front = CopyFront(top, true);
    const std::string gui = top / "ostrevane-gui";
    const std::string runtime = PrivateFolder(top, "runtime");
    const std::map<std::string, std::string> environment = {
        {"HOME", top.Path().string()},
        {"XDG_RUNTIME_DIR", runtime},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    constexpr std::size_t kStarts = 8;
    std::vector<std::thread> starts;
    std::vector<Outcome> outcomes(kStarts);
    std::vector<std::atomic<pid_t>> pids(kStarts);
    std::atomic<std::size_t> ended{0};
    const auto start = [&](std::size_t i) {
        starts.emplace_back([&, i] {
            outcomes[i] = RunProgram({i % 2 ? "--edit" : "--menu"}, environment, front,
                                     {.wait = std::chrono::seconds(60), .pid = &pids[i]});
            ++ended;
        });
    };
    // The first start, held up once it is the GUI program and a lock is there.
    start(0);
    const auto isStarting = [&] {
        std::error_code error;
        if (std::filesystem::read_symlink("/proc/" + std::to_string(pids[0]) + "/exe", error) !=
            gui) {
            return false;
        }
        for (const std::string& folder : {top.Path().string(), runtime}) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                if (entry.path().extension() == ".lock") return true;
            }
        }
        return false;
    };
    const auto found = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!isStarting() && std::chrono::steady_clock::now() < found) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(isStarting()) << "the first start did not become the GUI program";
    kill(pids[0], SIGSTOP);
    for (std::size_t i = 1; i < kStarts; ++i) start(i);
    std::this_thread::sleep_for(std::chrono::seconds(6));
    kill(pids[0], SIGCONT);

    // All but the running copy end by themselves; then the copy is stopped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ended < kStarts - 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ended, kStarts - 1);
    std::vector<pid_t> running;
    for (const auto& pid : pids) {
        if (kill(pid, 0) == 0) running.push_back(pid);
    }
    for (const pid_t pid : running) kill(pid, SIGTERM);
    for (std::thread& start : starts) start.join();
    EXPECT_EQ(running.size(), 1u) << "running copies";
    for (const Outcome& outcome : outcomes) {
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
    }
}

// A display that does not answer (a stale DISPLAY in tmux or ssh, a Wayland compositor that has
// ended): one line that names it, status 1, and nothing written.
TEST(Front, ADisplayThatDoesNotAnswerIsNamedInOneLine) {
    TempFolder top;
    const std::string front = CopyFront(top, true);
    const std::string runtime = PrivateFolder(top, "runtime");
    close(BoundSocket(runtime + "/wayland-dead"));
    // A display number far above those X servers pick for themselves, with no server's socket
    // or lock: other tests may run X servers beside this one.
    int number = 1000;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        ++number;
    }
    const std::string dead = ":" + std::to_string(number);
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
        std::string message;
    } cases[] = {
        {"no X server", {{"DISPLAY", dead}}, "cannot connect to the X display " + dead},
        {"X asked for, none there",
         {{"DISPLAY", dead}, {"QT_QPA_PLATFORM", "xcb"}},
         "cannot connect to the X display " + dead},
        {"a compositor that ended",
         {{"WAYLAND_DISPLAY", "wayland-dead"}, {"QT_QPA_PLATFORM", "wayland"}},
         "cannot connect to the Wayland display wayland-dead"},
        {"neither answers",
         {{"WAYLAND_DISPLAY", "wayland-dead"}, {"DISPLAY", dead}},
         "cannot connect to the Wayland display wayland-dead"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto environment = c.environment;
        environment["XDG_RUNTIME_DIR"] = runtime;
        environment["HOME"] = top.Path().string();
        environment["XDG_CONFIG_HOME"] = top / "config";
        const Outcome o = RunProgram({}, environment, front);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "ostrevane: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(top / "Progams.lst"));
        EXPECT_FALSE(std::filesystem::exists(top / "Progams.lst.lock"));
        EXPECT_FALSE(std::filesystem::exists(top / "config"));
    }
}

TEST(GraphicalSession, APlatformThatNeedsADisplayNeedsItsVariable) {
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
        const auto lookup = [&](const char* name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? QString() : QString::fromStdString(found->second);
        };
        std::string what = std::string("-platform '") + c.option + "'";
        for (const auto& [key, value] : c.environment) what += " " + key + "=" + value;
        EXPECT_EQ(GraphicalSessionAvailable(QString::fromLatin1(c.option), lookup), c.available)
            << what;
    }
}

}  // namespace
}  // namespace ostrevane
