#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/qt/child_process.h"
#include "platform/qt/core/qt_gui_program.h"
#include "platform/qt/core/qt_hand_over.h"
#include "platform/qt/core/qt_running_copy_lock.h"
#include "platform/qt/system/qt_running_copy.h"

namespace ostrevane {
namespace {

using namespace std::chrono_literals;

// A socket bound at `path`; listening when `listen` is set (it then accepts nothing by itself).
int BoundSocket(const std::string& path, bool listening) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE();
    if (listening && listen(fd, 4) != 0) ADD_FAILURE();
    return fd;
}

// Runs the event loop until `done` holds, at most `timeout`; true when it held.
bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
}

// A running copy for a list in a folder of its own, listening, with what it carried out.
struct ListeningCopy {
    TempFolder folder;
    std::string list = folder / "Progams.lst";
    std::unique_ptr<QtRunningCopy> copy;
    std::vector<QByteArray> carriedOut;
    std::vector<QByteArray> tokens;  // the activation token each came with

    ListeningCopy() {
        setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
        auto lock = std::make_unique<RunningCopyLock>(list, true);
        if (!lock->TryTake()) ADD_FAILURE() << "the lock is not free";
        copy = std::make_unique<QtRunningCopy>(std::move(lock), list);
        if (!copy->Listen()) ADD_FAILURE() << "cannot listen";
        copy->RequestReceived = [this](const QByteArray& request, const QByteArray& token) {
            carriedOut.push_back(request);
            tokens.push_back(token);
        };
    }
    ~ListeningCopy() { unsetenv("XDG_RUNTIME_DIR"); }
};

// Hands `request` over from another thread while the event loop runs here.
HandOverOutcome HandOverWhileLooping(const std::function<HandOverOutcome()>& handOver) {
    HandOverOutcome outcome;
    std::atomic<bool> done{false};
    std::thread client([&] {
        outcome = handOver();
        done = true;
    });
    RunLoopUntil([&] { return done.load(); }, 20s);
    client.join();
    return outcome;
}

// The client the front uses against the running copy's own server: it finds the copy through the
// list's lock, whatever its own runtime folder is, and the start's activation token comes with
// the request.
TEST(HandOver, TheRunningCopysServerTakesTheRequestAndAnswers) {
    ListeningCopy running;
    const HandOverOutcome outcome = HandOverWhileLooping([&] {
        return HandOverOrTakeLock(
            running.list, RunningCopyRequest::Edit, {},
            [] {
                ADD_FAILURE() << "a copy runs: this start may not become one";
                return false;
            },
            "sway-7f3e9c21");
    });
    EXPECT_EQ(outcome.result, HandOverResult::Taken);
    EXPECT_TRUE(RunLoopUntil([&] { return !running.carriedOut.empty(); }));
    EXPECT_EQ(running.carriedOut, std::vector<QByteArray>{"edit"});
    EXPECT_EQ(running.tokens, std::vector<QByteArray>{"sway-7f3e9c21"});
}

// A copy that could not take a request in time (stopped, or busy) never carries it out later:
// the later start has told its user that it failed. A request it does not know is refused with
// an answer the later start reports.
TEST(HandOver, ARequestNotTakenInTimeOrNotKnownIsNeverCarriedOut) {
    ListeningCopy running;
    // The event loop does not run: as if the copy were stopped.
    const HandOverOutcome late =
        HandOverToRunningCopy(running.copy->SocketPath(), RunningCopyRequest::Menu, 200ms);
    EXPECT_EQ(late.result, HandOverResult::NoAnswer);

    std::string answer;
    const HandOverOutcome later = HandOverWhileLooping([&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, running.copy->SocketPath().c_str(),
                     sizeof address.sun_path - 1);
        const std::string unknown = "quit 99999999999999\n";
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            write(fd, unknown.data(), unknown.size()) == static_cast<ssize_t>(unknown.size())) {
            char buffer[64];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0) answer.assign(buffer, static_cast<std::size_t>(got));
        }
        close(fd);
        return HandOverToRunningCopy(running.copy->SocketPath(), RunningCopyRequest::Edit, 3s);
    });
    EXPECT_EQ(answer, "error unknown request\n");
    EXPECT_EQ(later.result, HandOverResult::Taken);
    EXPECT_TRUE(RunLoopUntil([&] { return !running.carriedOut.empty(); }));
    EXPECT_EQ(running.carriedOut, std::vector<QByteArray>{"edit"}) << "the late menu came too";
    EXPECT_EQ(running.tokens, std::vector<QByteArray>{""});
}

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator{}));
}

// Out of descriptors (many idle connections), the copy goes on listening: idle connections are
// dropped after a second, the waiting ones are taken, and afterwards it holds as many
// descriptors as before.
TEST(HandOver, TheCopyKeepsListeningWhenItRunsOutOfDescriptors) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' run time opens descriptors of its own to check memory (a pipe for each
    // look at an object's type), so with none left it reports objects that are fine as broken.
    GTEST_SKIP() << "running out of descriptors is tested in the build without sanitizers";
#endif
    ListeningCopy running;
    const std::string path = running.copy->SocketPath();
    // Both children are made before the limit is lowered, which leaves no descriptor to spare.
    int idlersReady[2], go[2], answer[2];
    ASSERT_EQ(pipe(idlersReady), 0);
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(answer), 0);
    // The children end with the test, however it ends: one left behind would keep the test's
    // output open and its runner waiting.
    const pid_t idler = fork();
    if (idler == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (int i = 0; i < 30; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(1);
        }
        if (write(idlersReady[1], "x", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    const pid_t client = fork();
    if (client == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) _exit(1);
        const bool taken = HandOverToRunningCopy(path, RunningCopyRequest::Edit, 10s).result ==
                           HandOverResult::Taken;
        _exit(write(answer[1], taken ? "t" : "n", 1) == 1 ? 0 : 1);
    }
    for (const int end : {idlersReady[1], go[0], answer[1]}) close(end);
    char byte = 0;
    ASSERT_EQ(read(idlersReady[0], &byte, 1), 1);
    close(idlersReady[0]);

    const std::size_t before = OpenDescriptors() - 2;  // the two pipe ends still open here
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit lowered{before + 12, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    const auto answered = [&] {
        pollfd entry{answer[0], POLLIN, 0};
        return poll(&entry, 1, 0) == 1;
    };
    EXPECT_TRUE(RunLoopUntil(answered, 15s));
    EXPECT_TRUE(read(answer[0], &byte, 1) == 1 && byte == 't') << "the request was not taken";
    EXPECT_TRUE(RunLoopUntil([&] { return !running.carriedOut.empty(); }));
    close(answer[0]);
    close(go[1]);

    kill(idler, SIGKILL);
    waitpid(idler, nullptr, 0);
    waitpid(client, nullptr, 0);
    EXPECT_TRUE(RunLoopUntil([&] { return OpenDescriptors() == before; }, 5s))
        << OpenDescriptors() << " descriptors open, " << before << " before";
    setrlimit(RLIMIT_NOFILE, &limit);
}

// What is not a running copy that takes a request: nothing there, a socket file left by a killed
// copy, a listener that never answers, one that refuses (its reason is passed on), and a listener
// of another user, which is not used at all.
TEST(HandOver, WithoutACopyThatAnswersNothingIsHandedOver) {
    TempFolder folder;
    const std::string path = folder / "copy.socket";
    const auto handOver = [&](std::chrono::milliseconds timeout) {
        return HandOverToRunningCopy(path, RunningCopyRequest::Menu, timeout);
    };
    EXPECT_EQ(handOver(200ms).result, HandOverResult::NoCopy) << "no file";

    close(BoundSocket(path, false));
    EXPECT_EQ(handOver(200ms).result, HandOverResult::NoCopy) << "left";
    unlink(path.c_str());

    const int silent = BoundSocket(path, true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(handOver(300ms).result, HandOverResult::NoAnswer) << "silent";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "the wait is bounded";

    close(silent);
    unlink(path.c_str());

    const int refusing = BoundSocket(path, true);
    std::thread refuser([&] {
        const int peer = accept(refusing, nullptr, nullptr);
        char buffer[64];
        if (read(peer, buffer, sizeof buffer) <= 0 ||
            send(peer, "error late\n", 11, MSG_NOSIGNAL) != 11) {
            ADD_FAILURE() << "the request did not come";
        }
        close(peer);
    });
    const HandOverOutcome refused = handOver(3s);
    refuser.join();
    EXPECT_EQ(refused.result, HandOverResult::NoAnswer) << "refused";
    EXPECT_EQ(refused.refusal, "late");
    close(refusing);
    unlink(path.c_str());

    if (geteuid() != 0) return;  // another user's listener needs root to make
    chmod(folder.Path().c_str(), 0777);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    if (other == 0) {
        if (!BecomeUnprivileged()) _exit(1);
        const int fd = BoundSocket(path, true);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        // Accepts and answers "ok" to anyone, as a listener that pretends to be the copy.
        while (true) {
            const int peer = accept(fd, nullptr, nullptr);
            if (peer < 0) _exit(0);
            char buffer[64];
            if (read(peer, buffer, sizeof buffer) > 0 && write(peer, "ok\n", 3) != 3) _exit(1);
            close(peer);
        }
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(handOver(500ms).result, HandOverResult::NoCopy) << "another user's listener";
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

// Starts at the same moment with no copy running, for a list whose lock file is not made yet:
// exactly one takes the lock and becomes the running copy; the others find it held. Several
// rounds, so that the starts meet at the lock's making as well as at taking it.
TEST(HandOver, StartsThatRaceEndWithOneRunningCopy) {
    constexpr int kStarts = 8;
    TempFolder folder;
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    for (int round = 0; round < 10; ++round) {
        const std::string list = folder / ("race-" + std::to_string(round) + ".lst");
        std::atomic<int> ready = 0, tried = 0, firsts = 0;
        std::vector<std::thread> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.emplace_back([&] {
                ++ready;
                while (ready < kStarts) std::this_thread::yield();
                // The copy that wins never listens here: the others stop waiting for it soon.
                const HandOverOutcome outcome =
                    HandOverOrTakeLock(list, RunningCopyRequest::Menu,
                                       {.answer = 100ms, .listen = 50ms}, [] { return true; });
                if (outcome.lock) ++firsts;
                ++tried;
                // Each keeps what it took until every start has tried.
                while (tried < kStarts) std::this_thread::yield();
            });
        }
        for (std::thread& start : starts) start.join();
        EXPECT_EQ(firsts, 1) << "round " << round;
    }
    unsetenv("XDG_RUNTIME_DIR");
}

// A fallback folder is used only when it is a real folder of this user that nobody else may
// use; anything else with its name is passed over for the next name, never changed or used.
// The lock beside the list follows the same rule, falling back to the private folder.
TEST(RunningCopyLock, OnlyTheUsersOwnPrivateFilesAreUsed) {
    const std::string uid = std::to_string(geteuid());
    const struct {
        const char* what;
        std::function<void(const std::string& name, const TempFolder& base)> make;
        bool used;
    } cases[] = {
        {"nothing there", [](const std::string&, const TempFolder&) {}, true},
        {"the user's private folder",
         [](const std::string& name, const TempFolder&) { mkdir(name.c_str(), 0700); }, true},
        {"a folder others may read",
         [](const std::string& name, const TempFolder&) { mkdir(name.c_str(), 0755); }, false},
        {"a link to a private folder",
         [](const std::string& name, const TempFolder& base) {
             mkdir((base / "elsewhere").c_str(), 0700);
             symlink((base / "elsewhere").c_str(), name.c_str());
         },
         false},
        {"a file", [](const std::string& name, const TempFolder&) { std::ofstream{name}; }, false},
        {"another user's private folder",
         [](const std::string& name, const TempFolder&) {
             mkdir(name.c_str(), 0700);
             if (chown(name.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "needs root";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (geteuid() != 0 && std::string(c.what) == "another user's private folder") continue;
        TempFolder base;
        const std::string stem = base / ("ostrevane-" + uid);
        c.make(stem, base);
        const std::string folder = PrivateFallbackFolder(base.Path().string(), true);
        EXPECT_EQ(folder, c.used ? stem : stem + "-1");
        struct stat info {};
        ASSERT_EQ(lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode) && (info.st_mode & 0777) == 0700);
        EXPECT_EQ(PrivateFallbackFolder(base.Path().string(), false), folder) << "found again";

        // A lock file beside a list with the same kinds of things in its place.
        const std::string list = base / "Progams.lst";
        c.make(list + ".lock", base);
        if (std::string(c.what) == "the user's private folder") continue;
        const RunningCopyLock lock(list, true);
        const bool beside = lock.Path() == list + ".lock";
        EXPECT_EQ(beside, std::string(c.what) == "nothing there") << lock.Path();
        if (!beside) unlink(lock.Path().c_str());  // in the program's real fallback folder
    }
}

// Starts on one list file find one lock however its path is spelled: the folder is made
// absolute with links and dots resolved, the name kept. A folder that does not exist yet is made,
// and its path is used as spelled.
TEST(RunningCopyLock, EverySpellingOfTheListsPathFindsTheSameLock) {
    TempFolder base;
    char* real = realpath(base.Path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string root = real;
    free(real);
    ASSERT_EQ(mkdir((root + "/lists").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root + "/lists/sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink((root + "/lists").c_str(), (root + "/link").c_str()), 0);
    const std::string expected = root + "/lists/Progams.lst";

    const struct {
        const char* what;
        const char* workingFolder;  // relative to root
        std::string listPath;
        std::string lockPath;
    } cases[] = {
        {"absolute", "", expected, expected + ".lock"},
        {"doubled slashes", "", root + "//lists//Progams.lst", expected + ".lock"},
        {"through a linked folder", "", root + "/link/Progams.lst", expected + ".lock"},
        {"with dots", "", root + "/lists/./sub/../Progams.lst", expected + ".lock"},
        {"relative", "lists", "Progams.lst", expected + ".lock"},
        {"relative with dots", "lists/sub", "../../link/Progams.lst", expected + ".lock"},
        {"a folder not made yet", "", root + "/new/deeper/Progams.lst",
         root + "/new/deeper/Progams.lst.lock"},
        {"a relative folder not made yet", "lists", "later/Progams.lst",
         expected.substr(0, expected.rfind('/')) + "/later/Progams.lst.lock"},
    };
    const std::string expectedKey = RunningCopyKeyFor(expected);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string found = RunInChild([&] {
            if (chdir((root + "/" + c.workingFolder).c_str()) != 0) return std::string("chdir");
            const RunningCopyLock lock(c.listPath, true);
            return lock.Path() + "\n" + RunningCopyKeyFor(c.listPath);
        });
        const std::string lockPath = found.substr(0, found.find('\n'));
        const std::string key = found.substr(found.find('\n') + 1);
        EXPECT_EQ(lockPath, c.lockPath);
        if (c.lockPath == expected + ".lock") {
            EXPECT_EQ(key, expectedKey);
        }
        struct stat info {};
        EXPECT_EQ(stat(c.lockPath.c_str(), &info), 0) << "the lock file was made";
    }
}

TEST(GuiProgram, WhatTheFrontWorkedOutReachesTheGuiProgramAndTheUsersArgumentsStay) {
    for (const bool openEditor : {false, true}) {
        const GuiStart start{"/opt/app", "/home/u/.config/ostrevane/Progams.lst", openEditor, 7};
        const char* userArgv[] = {"ostrevane", "-platform", "offscreen", "--edit"};
        std::vector<std::string> arguments = GuiArguments(start, 4, userArgv);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(arguments.size());

        const auto taken = TakeGuiStart(argc, argv.data());
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(taken->frontFolder, start.frontFolder);
        EXPECT_EQ(taken->listFilePath, start.listFilePath);
        EXPECT_EQ(taken->openEditor, openEditor);
        EXPECT_EQ(taken->lockDescriptor, 7);
        ASSERT_EQ(argc, 4);
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(argv[i], userArgv[i]);
        EXPECT_EQ(argv[4], nullptr);
    }
}

TEST(GuiProgram, AStartNotMadeByTheFrontIsRefusedAndLeftAlone) {
    const std::vector<std::vector<std::string>> cases = {
        {"ostrevane-gui"},
        {"ostrevane-gui", "/a", "/a/Progams.lst", "menu"},
        {"ostrevane-gui", "--started-by-front", "/a", "/a/Progams.lst"},
        {"ostrevane-gui", "--started-by-front", "/a", "/a/Progams.lst", "open", "3"},
        {"ostrevane-gui", "--started-by-front", "/a", "/a/Progams.lst", "menu"},
        {"ostrevane-gui", "--started-by-front", "/a", "/a/Progams.lst", "menu", "-1"},
    };
    for (std::vector<std::string> words : cases) {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(words.size());
        EXPECT_FALSE(TakeGuiStart(argc, argv.data()).has_value()) << words.size();
        EXPECT_EQ(argc, static_cast<int>(words.size()));
    }
}

// The front turns glibc's cache of freed blocks off for the GUI program through GLIBC_TUNABLES,
// which the GUI program gives back as the user had it, for the programs it starts.
TEST(GuiProgram, TheAllocatorSettingReachesOnlyTheGuiProgramAndTheUsersOwnStay) {
    struct Case {
        const char* given;     // the user's GLIBC_TUNABLES; null when unset
        const char* program;   // what the GUI program starts with
        const char* launched;  // what the programs it starts get; null when unset
    };
    const Case cases[] = {
        {nullptr, "glibc.malloc.tcache_count=0", nullptr},
        {"", "glibc.malloc.tcache_count=0", nullptr},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.tcache_count=0",
         "glibc.malloc.check=3"},
        {"glibc.malloc.tcache_count=5:glibc.malloc.check=3",
         "glibc.malloc.tcache_count=5:glibc.malloc.check=3",
         "glibc.malloc.tcache_count=5:glibc.malloc.check=3"},
        {"glibc.malloc.tcache_count=0", "glibc.malloc.tcache_count=0:glibc.malloc.tcache_count=0",
         "glibc.malloc.tcache_count=0"},
        {"a.b=1:glibc.malloc.tcache_count=0",
         "a.b=1:glibc.malloc.tcache_count=0:glibc.malloc.tcache_count=0",
         "a.b=1:glibc.malloc.tcache_count=0"},
    };
    const auto value = []() -> std::optional<std::string> {
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        return tunables != nullptr ? std::optional<std::string>(tunables) : std::nullopt;
    };
    const auto expected = [](const char* text) {
        return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given != nullptr ? c.given : "(unset)");
        if (c.given != nullptr) {
            setenv("GLIBC_TUNABLES", c.given, 1);
        } else {
            unsetenv("GLIBC_TUNABLES");
        }
        AddGuiAllocatorTunable();
        EXPECT_EQ(value(), expected(c.program));
        RemoveGuiAllocatorTunable();
        EXPECT_EQ(value(), expected(c.launched));
    }
    unsetenv("GLIBC_TUNABLES");
}

TEST(GuiProgram, FoundBesideTheFrontFirstThenInTheInstalledFolder) {
    TempFolder root;
    const std::filesystem::path bin = root.Path() / "bin";
    const std::filesystem::path installed = root.Path() / "lib/ostrevane";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(installed);
    const auto put = [](const std::filesystem::path& file, bool executable) {
        std::ofstream(file) << "#!/bin/sh\n";
        chmod(file.c_str(), executable ? 0755 : 0644);
    };
    EXPECT_EQ(FindGuiProgram(bin.string()), "") << "none";
    put(installed / kGuiProgramName, false);
    EXPECT_EQ(FindGuiProgram(bin.string()), "") << "not executable";
    put(installed / kGuiProgramName, true);
    EXPECT_EQ(FindGuiProgram(bin.string()), InstalledGuiProgram(bin.string()));
    put(bin / kGuiProgramName, true);
    EXPECT_EQ(FindGuiProgram(bin.string()), (bin / kGuiProgramName).string());
}

}  // namespace
}  // namespace ostrevane
