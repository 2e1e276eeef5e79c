#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

#include "platform/qt/instance_endpoint.h"

namespace ostrevane {

// One running copy of the program per user and list file. The first start holds a lock file and
// listens on a local socket, both named from the user and the list file's canonical path, in the
// user's runtime folder; a later start finds the lock held, hands its request to the running
// copy over the socket and ends. A lock left by a copy that was killed is stale (its process is
// gone) and is taken over, and so is the socket file it left behind. Only the same user can
// connect, and a connection from anyone else is dropped unread.
class SingleInstance {
public:
    explicit SingleInstance(const QString& listFilePath);
    explicit SingleInstance(const InstanceEndpoint& endpoint);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is now the running copy; false when another one holds the lock.
    bool TryToBeFirst();
    // Hands `request` (one word) to the running copy and waits, at most `milliseconds`, for it to
    // take it. A copy that is still starting is given that long to begin listening.
    bool HandOver(const QByteArray& request, int milliseconds = 3000);
    // Starts taking requests (the running copy, in its event loop); false when it cannot listen.
    bool Listen();
    // Raised in the event loop for each request taken, after the sender has been answered.
    std::function<void(const QByteArray& request)> RequestReceived;

    // Where the socket and the lock live.
    QString SocketPath() const { return socketPath_; }
    QString LockPath() const { return lockPath_; }

private:
    void TakeConnection();

    QString socketPath_;
    QString lockPath_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace ostrevane
