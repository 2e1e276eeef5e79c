#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Starting and stopping the processes of an end-to-end session: servers, compositors, trays and
// the program under test.
namespace ostrevane::e2e {

// Starts `command` (looked up on PATH) in a process group of its own, with this process's
// environment plus `environment` (an empty value leaves the variable out), standard input from
// /dev/null and both outputs appended to `log`. Every descriptor above 2 but `keepOpenFd` is
// closed in the child. The child dies with the test process, whatever ends it.
pid_t Spawn(const std::vector<std::string>& command,
            const std::map<std::string, std::string>& environment, const std::filesystem::path& log,
            int keepOpenFd = -1);

// Ends the process group `pid` leads: SIGTERM, and SIGKILL if it has not ended within 5 s. Sets
// `pid` to -1; does nothing when it is not above 0.
void Stop(pid_t& pid);

// The exit status as a shell gives it: the exit code, or 128 plus the number of the signal that
// ended the process; from a status waitpid reported.
int ExitStatus(int waitStatus);

// Waits at most `timeout` for the process `pid` to end and returns its exit status. One that has
// not ended by then is stopped, and -1 returned. Sets `pid` to -1.
int WaitForExit(pid_t& pid, std::chrono::milliseconds timeout);

// The program under test in a session: started with Spawn, stopped with the session, and its
// exit status kept once it has ended.
class ProgramProcess {
public:
    ProgramProcess() = default;
    ~ProgramProcess() { Stop(); }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    void Start(const std::vector<std::string>& command,
               const std::map<std::string, std::string>& environment,
               const std::filesystem::path& log);
    bool Running();
    // Waits for the program to end and returns its exit status (-1 when it did not end in time;
    // it runs on then).
    int WaitForExit(std::chrono::milliseconds timeout);
    void Signal(int signalNumber);
    void Stop() { ostrevane::e2e::Stop(pid_); }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The null-terminated array of pointers into `texts` that exec takes; `texts` must outlive it.
std::vector<char*> ExecArray(std::vector<std::string>& texts);

// Reads one line from `fd`, without its line end, waiting at most `timeout`; nullopt when none
// came in time or the other end closed first.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout);

}  // namespace ostrevane::e2e
