/*
 * Exercises both ends of a start: handing a request to a copy that already runs, and finding and
 * starting the GUI program. The hand-over tests use real Unix sockets, served by a SingleInstance,
 * by a bare socket from BoundSocket or by a forked child under another user. The GuiProgram tests
 * pass the output of GuiArguments through TakeGuiStart and search folders made for the purpose.
 * Tests that touch the disk make their own TempFolder; the one setting they share is the process
 * environment, which the first test changes and restores.
 */
#include <gtest/gtest.h>
#include <signal.h>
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
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/child_process.h"
#include "platform/qt/gui_program.h"
#include "platform/qt/hand_over.h"
#include "platform/qt/single_instance.h"

namespace ostrevane {
namespace {

using namespace std::chrono_literals;

// A socket bound at `path`; listening when `listen` is set (it then accepts nothing by itself).
int BoundSocket(const std::string& path, bool listening) {
    // The caller owns the descriptor. A failed bind or listen is recorded as a test failure, but
    // the descriptor is returned all the same.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The struct starts zeroed and the last byte is never written, so the path keeps its closing
    // NUL.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE();
    if (listening && listen(fd, 4) != 0) ADD_FAILURE();
    return fd;
}

// The client the front uses against the running copy's own server, in a thread while the
// server's event loop runs here.
TEST(HandOver, TheRunningCopysServerTakesTheRequestAndAnswers) {
    TempFolder folder;
    // The variable belongs to the whole process: it is set before the SingleInstance is built and
    // taken away after the client thread has ended.
    qputenv("XDG_RUNTIME_DIR", folder.Path().c_str());
    SingleInstance first(QString::fromStdString(folder / "Progams.lst"));
    ASSERT_TRUE(first.TryToBeFirst());
    ASSERT_TRUE(first.Listen());
    QByteArray received;
    first.RequestReceived = [&](const QByteArray& request) { received = request; };

    // Starts as something other than Taken, so a result that was never stored cannot pass. Both
    // variables are atomic because the client thread writes them; result is stored before done, so
    // once done is true the result is final.
    std::atomic<HandOverResult> result{HandOverResult::NoCopy};
    std::atomic<bool> done{false};
    std::thread client([&] {
        result = HandOverToRunningCopy(first.SocketPath().toStdString(), "edit", 3000ms);
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Leaves only when both sides are through: the client has its result and the server has
        // the request.
        if (done && !received.isEmpty()) loop.quit();
    });
    poll.start(5);
    // Ends the loop if that never happens. Five seconds outlast the client's three, so the
    // client's own limit runs out first.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    client.join();
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(result.load(), HandOverResult::Taken);
    EXPECT_EQ(received, "edit");
}

// What is not a running copy that answers: nothing there, a socket file left by a killed copy,
// a listener that never answers, and a listener of another user, which is told nothing.
TEST(HandOver, WithoutACopyThatAnswersNothingIsHandedOver) {
    TempFolder folder;
    const std::string path = folder / "copy.socket";
    EXPECT_EQ(HandOverToRunningCopy(path, "menu", 200ms), HandOverResult::NoCopy) << "no file";

    // Closing the descriptor leaves the socket's file in place with nobody behind it, and a
    // connect to it is refused. The file must be unlinked before the next bind, which fails on a
    // name that exists.
    close(BoundSocket(path, false));
    EXPECT_EQ(HandOverToRunningCopy(path, "menu", 200ms), HandOverResult::NoCopy) << "left";
    unlink(path.c_str());

    // The kernel completes connections to a listening socket from its backlog, even though nothing
    // here calls accept. The client therefore gets through and waits for an answer, which makes
    // this NoAnswer and not NoCopy.
    const int silent = BoundSocket(path, true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HandOverToRunningCopy(path, "menu", 300ms), HandOverResult::NoAnswer) << "silent";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "the wait is bounded";
    close(silent);
    unlink(path.c_str());

    if (geteuid() != 0) return;  // another user's listener needs root to make
    // mkdtemp makes the folder for its owner alone; the child could not bind a socket in it once
    // it has given up root.
    chmod(folder.Path().c_str(), 0777);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    // The child never returns into GoogleTest, which would run the remaining tests a second time:
    // it leaves through _exit or is killed below.
    if (other == 0) {
        if (!BecomeUnprivileged()) _exit(1);
        const int fd = BoundSocket(path, true);
        // Sent only once the socket listens. The parent waits for this byte, so it does not
        // connect too early and find no copy at all.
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
    // The child is ready to answer "ok", so silence is not what is tested here: the listener's
    // user has to decide.
    EXPECT_EQ(HandOverToRunningCopy(path, "menu", 500ms), HandOverResult::NoAnswer)
        << "another user's listener";
    // The child loops until it is killed, and waitpid then clears away its process entry.
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

TEST(GuiProgram, WhatTheFrontWorkedOutReachesTheGuiProgramAndTheUsersArgumentsStay) {
    for (const bool openEditor : {false, true}) {
        const GuiStart start{"/opt/app", "/home/u/.config/ostrevane/Progams.lst", openEditor};
        const char* userArgv[] = {"ostrevane", "-platform", "offscreen", "--edit"};
        std::vector<std::string> arguments = GuiArguments(start, 4, userArgv);
        // The pointers lead into the strings of arguments, which must stay alive and unchanged
        // while argv is used. The null at the end is what main would get too.
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(arguments.size());

        const auto taken = TakeGuiStart(argc, argv.data());
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(taken->frontFolder, start.frontFolder);
        EXPECT_EQ(taken->listFilePath, start.listFilePath);
        EXPECT_EQ(taken->openEditor, openEditor);
        // The front's own words are taken out in place: argc is back to the user's 4, and the null
        // that ends argv has moved to index 4.
        ASSERT_EQ(argc, 4);
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(argv[i], userArgv[i]);
        EXPECT_EQ(argv[4], nullptr);
    }
}

TEST(GuiProgram, AStartNotMadeByTheFrontIsRefusedAndLeftAlone) {
    // In turn: a program name alone, values without --started-by-front, one word too few, and a
    // last word that is not accepted.
    const std::vector<std::vector<std::string>> cases = {
        {"ostrevane-gui"},
        {"ostrevane-gui", "/a", "/a/Progams.lst", "menu"},
        {"ostrevane-gui", "--started-by-front", "/a", "/a/Progams.lst"},
        {"ostrevane-gui", "--started-by-front", "/a", "/a/Progams.lst", "open"},
    };
    for (std::vector<std::string> words : cases) {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(words.size());
        EXPECT_FALSE(TakeGuiStart(argc, argv.data()).has_value()) << words.size();
        // A refusal leaves the count as it was: 1, 4, 4 and 5 for the four cases.
        EXPECT_EQ(argc, static_cast<int>(words.size()));
    }
}

TEST(GuiProgram, FoundBesideTheFrontFirstThenInTheInstalledFolder) {
    TempFolder root;
    const std::filesystem::path bin = root.Path() / "bin";
    const std::filesystem::path installed = root.Path() / "lib/ostrevane";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(installed);
    // chmod sets the exact mode whatever the umask, and also changes the mode of a file that is
    // already there, as the second call for the installed folder needs.
    const auto put = [](const std::filesystem::path& file, bool executable) {
        std::ofstream(file) << "#!/bin/sh\n";
        chmod(file.c_str(), executable ? 0755 : 0644);
    };
    EXPECT_EQ(FindGuiProgram(bin.string()), "") << "none";
    put(installed / kGuiProgramName, false);
    EXPECT_EQ(FindGuiProgram(bin.string()), "") << "not executable";
    put(installed / kGuiProgramName, true);
    // Compared with the text of InstalledGuiProgram and not with the path above, since one folder
    // can be spelt in more than one way.
    EXPECT_EQ(FindGuiProgram(bin.string()), InstalledGuiProgram(bin.string()));
    put(bin / kGuiProgramName, true);
    // Both programs can be run by now, so this shows which one wins.
    EXPECT_EQ(FindGuiProgram(bin.string()), (bin / kGuiProgramName).string());
}

}  // namespace
}  // namespace ostrevane
