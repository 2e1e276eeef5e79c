#pragma once

#include <QByteArray>
#include <QSocketNotifier>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/qt/core/qt_running_copy_lock.h"
#include "start/running_copy.h"

namespace ostrevane {

// The running copy's end of the request channel. The process holds the list's lock; it listens
// on a local socket in a folder private to the user and writes the socket's path into the lock,
// where later starts read it (qt_hand_over.h). Only the same user's connections are taken.
//
// A connection has kRequestTime to send its request; the copy answers it and then waits up to
// kAnswerTime for the later start's "go" before it carries the request out. A connection
// that idles is dropped, and when the process runs out of descriptors it keeps listening and
// takes the waiting connections once some are free again.
class QtRunningCopy {
public:
    static constexpr std::chrono::milliseconds kRequestTime{1000};

    // `lock` is held by this process; `listFilePath` names the list the copy runs for.
    QtRunningCopy(std::unique_ptr<RunningCopyLock> lock, const std::string& listFilePath);
    ~QtRunningCopy();
    QtRunningCopy(const QtRunningCopy&) = delete;
    QtRunningCopy& operator=(const QtRunningCopy&) = delete;

    // Starts taking requests (in the event loop); false when it cannot listen anywhere.
    bool Listen();
    // Raised in the event loop for each request carried out, after the sender has been answered,
    // with the activation token the later start handed over (empty when it had none).
    std::function<void(const QByteArray& request, const QByteArray& activationToken)>
        RequestReceived;

    // Where the socket is; empty before Listen.
    const std::string& SocketPath() const { return socketPath_; }

private:
    struct Connection {
        std::unique_ptr<QSocketNotifier> reader;
        std::unique_ptr<QObject> timer;
        RequestChannel channel;
    };

    void Accept();
    void Read(int fd);
    void Expire(int fd);
    // Feeds what `fd` has to the channel and acts on it; false when the connection is done.
    bool Take(int fd, Connection& connection);
    void Drop(int fd);

    std::unique_ptr<RunningCopyLock> lock_;
    std::string key_;
    std::string socketPath_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> acceptor_;
    std::map<int, Connection> connections_;
};

}  // namespace ostrevane
