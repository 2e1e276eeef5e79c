#include "platform/qt/single_instance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "platform/qt/instance_endpoint.h"

namespace ostrevane {
namespace {

constexpr qint64 kLongestRequest = 64;

bool PeerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == getuid();
}

}  // namespace

SingleInstance::SingleInstance(const QString& listFilePath)
    : SingleInstance(InstanceEndpointFor(listFilePath)) {}

SingleInstance::SingleInstance(const InstanceEndpoint& endpoint)
    : socketPath_(endpoint.socketPath), lockPath_(endpoint.lockPath), lock_(lockPath_) {
    // A lock is stale only when the process that took it is gone, however old it is.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

bool SingleInstance::TryToBeFirst() { return lock_.tryLock(0); }

bool SingleInstance::HandOver(const QByteArray& request, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    QLocalSocket socket;
    // The running copy takes the lock before it listens: give it the time to begin.
    while (true) {
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return false;
    }
    return socket.readLine().trimmed() == "ok";
}

bool SingleInstance::Listen() {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file still there was left by a copy that was killed.
    QLocalServer::removeServer(socketPath_);
    if (!server_->listen(socketPath_)) return false;
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [this] { TakeConnection(); });
    return true;
}

void SingleInstance::TakeConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kLongestRequest) socket->abort();
                return;
            }
            const QByteArray request = socket->readLine(kLongestRequest).trimmed();
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            // After the sender has its answer: the request may open a popup or a window.
            QTimer::singleShot(0, server_.get(), [this, request] {
                if (RequestReceived) RequestReceived(request);
            });
        });
    }
}

}  // namespace ostrevane
