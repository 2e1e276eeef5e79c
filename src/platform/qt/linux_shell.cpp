#include "platform/qt/linux_shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/command_line.h"
#include "platform/runtime_error.h"

extern char** environ;

namespace ostrevane {
namespace {

// What the two forked processes report through the pipe: the started program's id, or why it
// could not be executed.
struct Report {
    int kind;  // kStarted or kExecFailed
    int value;
};
constexpr int kStarted = 1;
constexpr int kExecFailed = 2;

void WriteReport(int fd, int kind, int value) {
    const Report report{kind, value};
    // A report is smaller than PIPE_BUF, so it is written whole or not at all.
    [[maybe_unused]] const ssize_t written = write(fd, &report, sizeof report);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

}  // namespace

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::uint32_t LinuxShell::Shell(const std::string& commandLine, std::int16_t windowStyle) {
    if (!IsAcceptedWindowStyle(windowStyle)) Raise(kInvalidProcedureCall);

    const char* searchPath = std::getenv("PATH");
    const auto resolved = ResolveCommandLine(
        commandLine, searchPath != nullptr ? searchPath : "/usr/local/bin:/usr/bin:/bin",
        IsExecutableFile);
    if (!resolved) Raise(kFileNotFound);

    // Everything the children need is prepared here: between fork and exec only calls that are
    // safe in a child of a threaded process are made.
    std::vector<char*> argv;
    for (const std::string& argument : resolved->arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const char* program = resolved->program.c_str();

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) Raise(kFileNotFound);
    FileDescriptor readEnd(fds[0]);
    FileDescriptor writeEnd(fds[1]);

    // Two forks: the middle process ends at once, so the program is nobody's child here and
    // leaves no zombie; its end is reported to whoever adopts it.
    const pid_t middle = fork();
    if (middle < 0) Raise(kFileNotFound);
    if (middle == 0) {
        const pid_t started = fork();
        if (started == 0) {
            setsid();
            const int devNull = open("/dev/null", O_RDONLY);
            if (devNull >= 0 && devNull != STDIN_FILENO) {
                dup2(devNull, STDIN_FILENO);
                close(devNull);
            }
            execve(program, argv.data(), environ);
            WriteReport(fds[1], kExecFailed, errno);
            _exit(127);
        }
        if (started > 0) WriteReport(fds[1], kStarted, static_cast<int>(started));
        _exit(started > 0 ? 0 : 1);
    }
    writeEnd.Close();
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }

    // The pipe closes when the program's exec succeeds (close-on-exec) or when it gives up.
    pid_t startedId = 0;
    bool execFailed = false;
    Report report{};
    while (true) {
        const ssize_t got = read(readEnd.Get(), &report, sizeof report);
        if (got < 0 && errno == EINTR) continue;
        if (got != static_cast<ssize_t>(sizeof report)) break;
        if (report.kind == kStarted) startedId = report.value;
        if (report.kind == kExecFailed) execFailed = true;
    }
    if (startedId <= 0 || execFailed) Raise(kFileNotFound);
    return static_cast<std::uint32_t>(startedId);
}

}  // namespace ostrevane
