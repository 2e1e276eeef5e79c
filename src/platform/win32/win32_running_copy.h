#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "start/running_copy.h"

namespace ostrevane {

// One running copy of the program per user, session and list file, on Win32. The running copy
// owns a named mutex in the session's namespace (Local\) and a hidden message-only window; a
// later start finds the mutex owned, finds the window by its class and name and sends it a
// registered message whose only values are the two requests. The names come from the user's SID
// and the list file's full path, case-folded as Windows compares paths. A copy that is killed
// leaves its mutex abandoned, which the next start takes over, and its window goes with it.
//
// Window messages carry no sender, so the running copy cannot tell who asked; anyone who can
// message its windows shares its desktop and could click its icon just as well. A later start
// only talks to a window of a process of its own user.
class Win32RunningCopy {
public:
    explicit Win32RunningCopy(const std::string& listFilePath);
    ~Win32RunningCopy();
    Win32RunningCopy(const Win32RunningCopy&) = delete;
    Win32RunningCopy& operator=(const Win32RunningCopy&) = delete;

    // True when this process is now the running copy (its calling thread owns the mutex); false
    // while another copy owns it. Ownership is the thread's: ask again from the same thread.
    bool TryToBeFirst();
    // Hands `request` to the running copy and waits, at most `timeout`, for it to take it. A
    // copy still starting is given that long to make its window; when the copy ends meanwhile,
    // this one becomes the running copy and the answer is NoCopy.
    HandOverResult HandOver(RunningCopyRequest request, std::chrono::milliseconds timeout);
    // Makes the window later starts find (the running copy, on the thread of its event loop).
    // Each request taken is raised from that loop after the sender has had its answer. False
    // when the window cannot be made.
    bool Listen(std::function<void(RunningCopyRequest)> requestReceived);

    // The names the running copy is found by.
    const std::string& MutexName() const { return mutexName_; }
    const std::string& WindowName() const { return windowName_; }

private:
    struct Window;

    std::string mutexName_;
    std::string windowName_;
    void* mutex_ = nullptr;
    bool owned_ = false;
    std::unique_ptr<Window> window_;
};

}  // namespace ostrevane
