#pragma once

#include <string>

namespace ostrevane {

// The lock that makes one process the running copy for a list file, and the private folders the
// running copy may keep its socket in. Every path here is bytes, as the system spells it.
//
// The lock is a file beside the list, "<list>.lock", so that every start on that list finds the
// same lock whatever its environment says ($XDG_RUNTIME_DIR set, unset, another user's or too
// long). It is held with flock(2): the kernel lets it go when the holder ends, however it ends.
// The holder writes into it the path of the socket it listens on, so a later start needs no
// environment to find the socket either. Only a lock file that is a regular file of this user
// with no access for anyone else, and one link, is used; when there is none such beside the list
// (a folder the user may not write, or a name taken by something else), the lock is kept in the
// private fallback folder instead.
class RunningCopyLock {
public:
    // Opens the lock for `listFilePath`. With `create` it is made where needed (and the list's
    // folder too); without it a lock that does not exist yet is not made: then no copy runs.
    RunningCopyLock(const std::string& listFilePath, bool create);
    // Takes over a lock already held, handed down by the process that took it.
    explicit RunningCopyLock(int heldDescriptor);
    ~RunningCopyLock();
    RunningCopyLock(const RunningCopyLock&) = delete;
    RunningCopyLock& operator=(const RunningCopyLock&) = delete;

    // False when there is no usable lock file.
    bool IsOpen() const { return fd_ >= 0; }
    // Takes the lock without waiting; true when this process holds it now. A path an earlier
    // holder wrote stays until Announce replaces it: nothing listens there any more.
    bool TryTake();
    // Makes sure this process holds the lock handed down to it: true when it does (it held it
    // already, or nobody did and now it does), checked with the kernel, not remembered.
    bool Hold() const;
    // The socket path the holder listens on; empty while it does not listen yet.
    std::string ListeningAt() const;
    // The holder: tells later starts where it listens.
    bool Announce(const std::string& socketPath);
    // The descriptor, for handing the held lock down to a program started with exec; it is
    // kept open across exec from then on.
    int KeepAcrossExec();
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// The key (RunningCopyKey) of the list file at `listFilePath`: of its canonical path, its
// folder's links resolved.
std::string RunningCopyKeyFor(const std::string& listFilePath);

// The private fallback folder below `base` ("/tmp" for the program): "<base>/ostrevane-<uid>",
// or the first of "-1", "-2" ... that is usable. Usable means, checked with lstat: a real
// folder (no link), owned by this user, with no access for anyone else. A name taken by anything
// else is passed over, never used. Made with mode 0700 when `create`; empty when there is none.
std::string PrivateFallbackFolder(const std::string& base, bool create);

// The socket path for the list whose key is `key` (RunningCopyKey): in $XDG_RUNTIME_DIR when it
// is absolute, a folder of this user that nobody else may use, writable, and short enough for a
// socket's name; else in the private fallback folder below `fallbackBase`. Empty when neither
// can be had.
std::string RunningCopySocketPath(const std::string& key, const std::string& fallbackBase);

// Where the program keeps the fallback folder for a lock: always the same place, so that every
// start finds it whatever its environment.
inline constexpr char kFallbackBase[] = "/tmp";
// Where it keeps the fallback folder for a socket: $TMPDIR when absolute, else /tmp, as Qt
// places its own fallback runtime folder (a later start reads the socket's path from the lock).
std::string TemporaryFolder();

}  // namespace ostrevane
