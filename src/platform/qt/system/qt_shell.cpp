#include "platform/qt/system/qt_shell.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/shared/command_line.h"
#include "runtime/runtime_error.h"

extern char** environ;

namespace ostrevane {
namespace {

// What the launcher and the two processes it makes share while a program starts. They share
// the launcher's memory (no copy of it is made, which would cost time in proportion to the
// launcher's size) and run one after another: each new process runs while its maker waits.
struct StartRequest {
    const char* program;
    char* const* argv;
    sigset_t launcherMask;
    char* programStackTop;
    int execError = 0;   // why the program could not be executed; 0 when it was
    pid_t started = -1;  // the started program's process
};

constexpr std::size_t kStackSize = 256 * 1024;

// The two processes run on stacks of their own; AddressSanitizer, when it is built in, would
// take them for a corrupt thread stack, so it keeps out of these two functions.
#define OSTREVANE_OWN_STACK __attribute__((no_sanitize("address")))

// The started program's process, before its exec. Only calls safe in a child of a threaded
// process are made here, and nothing is allocated.
OSTREVANE_OWN_STACK int ExecProgram(void* argument) {
    auto* request = static_cast<StartRequest*>(argument);
    // The launcher's signal handlers are not this process's: caught signals go back to their
    // defaults before any can be let through.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
            current.sa_handler != SIG_IGN) {
            sigaction(signalNumber, &byDefault, nullptr);
        }
    }
    setsid();
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0 && devNull != STDIN_FILENO) {
        dup2(devNull, STDIN_FILENO);
        close(devNull);
    }
    sigprocmask(SIG_SETMASK, &request->launcherMask, nullptr);
    execve(request->program, request->argv, environ);
    request->execError = errno;
    _exit(127);
}

// The middle process: it starts the program and ends at once, so the program is nobody's child
// in the launcher and leaves no zombie there; its end is reported to whoever adopts it.
OSTREVANE_OWN_STACK int StartDetached(void* argument) {
    auto* request = static_cast<StartRequest*>(argument);
    // Returns when the program's process has executed the program or given up.
    request->started =
        clone(ExecProgram, request->programStackTop, CLONE_VM | CLONE_VFORK | SIGCHLD, request);
    if (request->started > 0 && request->execError != 0) waitpid(request->started, nullptr, 0);
    _exit(0);
}

}  // namespace

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::uint32_t QtShell::Shell(const std::string& commandLine, std::int16_t windowStyle) {
    if (!IsAcceptedWindowStyle(windowStyle)) Raise(kInvalidProcedureCall);

    const char* searchPath = std::getenv("PATH");
    const auto resolved = ResolveCommandLine(
        commandLine, searchPath != nullptr ? searchPath : "/usr/local/bin:/usr/bin:/bin",
        IsExecutableFile);
    if (!resolved) Raise(kFileNotFound);

    // Everything the new processes need is prepared here, before they exist.
    std::vector<char*> argv;
    for (const std::string& argument : resolved->arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    if (!stacks_) stacks_ = std::make_unique<char[]>(2 * kStackSize);
    // Stacks grow down: each starts at the top of its half.
    char* const middleStack = stacks_.get() + kStackSize;
    char* const programStack = stacks_.get() + 2 * kStackSize;
    StartRequest request{resolved->program.c_str(), argv.data(), {}, programStack};

    // No signal handler of the launcher may run in the new processes while they share its
    // memory; the program gets the launcher's mask back just before its exec.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &request.launcherMask);
    const pid_t middle =
        clone(StartDetached, middleStack, CLONE_VM | CLONE_VFORK | SIGCHLD, &request);
    pthread_sigmask(SIG_SETMASK, &request.launcherMask, nullptr);
    if (middle < 0) Raise(kFileNotFound);
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (request.started <= 0 || request.execError != 0) Raise(kFileNotFound);
    // The program runs already; its session is its own process id.
    windowStyler_.Watch(request.started, windowStyle);
    return static_cast<std::uint32_t>(request.started);
}

}  // namespace ostrevane
