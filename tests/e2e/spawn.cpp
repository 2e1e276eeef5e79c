/*
 * Launches child processes by fork and exec and later signals and reaps them. Spawn prepares
 * everything the exec needs before forking and returns a pid that also names the child's process
 * group. Stop and the free WaitForExit end by setting that pid to -1, so a reaped pid is not
 * signalled again. ProgramProcess keeps the exit status as well, because waitpid hands it out only
 * once.
 */
#include "e2e/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "e2e/e2e_session.h"

extern char** environ;

namespace ostrevane::e2e {
namespace {

// Entries in `added` win over inherited ones. The empty-value filter runs after the merge, so it
// also drops variables that were inherited empty.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& added) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [key, value] : added) merged[key] = value;
    std::vector<std::string> texts;
    for (const auto& [key, value] : merged) {
        if (!value.empty()) texts.push_back(key + "=" + value);
    }
    return texts;
}

}  // namespace

std::vector<char*> ExecArray(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

pid_t Spawn(const std::vector<std::string>& command,
            const std::map<std::string, std::string>& environment, const std::filesystem::path& log,
            int keepOpenFd) {
    // Built before the fork, so that the child has no memory to allocate between fork and exec.
    std::vector<std::string> arguments = command;
    std::vector<std::string> environmentTexts = MergedEnvironment(environment);
    std::vector<char*> argv = ExecArray(arguments);
    std::vector<char*> envp = ExecArray(environmentTexts);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Whatever happens to the test, nothing it started outlives it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl took effect would send no death signal; the changed
        // parent pid reveals that case.
        if (getppid() != parent) _exit(127);
        setpgid(0, 0);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, STDIN_FILENO);
        // Closes `out` and `in` too; their duplicates on 0 to 2 stay.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != keepOpenFd) close(fd);
        }
        // The lookup uses this process's own PATH, not the one in `envp`.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    // Non-zero covers both a reaped child and a waitpid error, so neither waits out the 5 s.
    const bool ended = WaitUntil([&] { return waitpid(pid, nullptr, WNOHANG) != 0; }, 5s);
    if (!ended) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// An exit code of 3 gives 3; death by SIGTERM (15) gives 128 + 15 = 143.
int ExitStatus(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

int WaitForExit(pid_t& pid, std::chrono::milliseconds timeout) {
    int status = 0;
    if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout)) {
        Stop(pid);
        return -1;
    }
    pid = -1;
    return ExitStatus(status);
}

void ProgramProcess::Start(const std::vector<std::string>& command,
                           const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& log) {
    status_.reset();
    pid_ = Spawn(command, environment, log);
}

bool ProgramProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    status_ = ExitStatus(status);
    pid_ = -1;
    return false;
}

int ProgramProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (!WaitUntil([&] { return !Running(); }, timeout)) return -1;
    return status_.value_or(-1);
}

// Reaches the program alone, not its group as Stop does. The check matters because kill treats -1
// as every process it may signal.
void ProgramProcess::Signal(int signalNumber) {
    if (pid_ > 0) kill(pid_, signalNumber);
}

// Reads byte by byte, so that whatever follows the line end stays in `fd` for the next reader.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) <= 0) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
    return std::nullopt;
}

}  // namespace ostrevane::e2e
