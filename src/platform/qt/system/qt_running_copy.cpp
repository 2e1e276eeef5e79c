#include "platform/qt/system/qt_running_copy.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTimer>
#include <cerrno>
#include <cstring>

#include "platform/qt/core/qt_hand_over.h"

namespace ostrevane {
namespace {

// How long the copy stops taking connections when it has no descriptor left for one.
constexpr std::chrono::milliseconds kAcceptPause{100};

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// A one-shot timer that calls `expired` after `time`; replaced to restart it.
std::unique_ptr<QObject> StartTimer(std::chrono::milliseconds time, std::function<void()> expired) {
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(expired));
    timer->start(time);
    return timer;
}

}  // namespace

QtRunningCopy::QtRunningCopy(std::unique_ptr<RunningCopyLock> lock, const std::string& listFilePath)
    : lock_(std::move(lock)), key_(RunningCopyKeyFor(listFilePath)) {}

QtRunningCopy::~QtRunningCopy() {
    for (auto& [fd, connection] : connections_) {
        connection.reader.reset();
        close(fd);
    }
    connections_.clear();
    acceptor_.reset();
    if (listener_ >= 0) {
        close(listener_);
        unlink(socketPath_.c_str());
    }
}

bool QtRunningCopy::Listen() {
    socketPath_ = RunningCopySocketPath(key_, TemporaryFolder());
    if (socketPath_.empty()) return false;
    // The folder is the user's alone and this process holds the lock: a socket of this name was
    // left by a copy that ended.
    struct stat info {};
    if (lstat(socketPath_.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode) || info.st_uid != geteuid()) return false;
        unlink(socketPath_.c_str());
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return false;
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(socketPath_.c_str(), 0600) != 0 || listen(listener_, SOMAXCONN) != 0 ||
        !lock_->Announce(socketPath_)) {
        close(listener_);
        listener_ = -1;
        return false;
    }
    acceptor_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(acceptor_.get(), &QSocketNotifier::activated, acceptor_.get(),
                     [this] { Accept(); });
    return true;
}

void QtRunningCopy::Accept() {
    while (true) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors or memory: the connections wait in the queue. Listening goes
            // on; they are taken once idle connections have been dropped.
            acceptor_->setEnabled(false);
            QTimer::singleShot(kAcceptPause, acceptor_.get(),
                               [this] { acceptor_->setEnabled(true); });
            return;
        }
        if (!PeerIsThisUser(fd)) {
            close(fd);
            continue;
        }
        Connection& connection = connections_[fd];
        connection.reader = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(connection.reader.get(), &QSocketNotifier::activated,
                         connection.reader.get(), [this, fd] { Read(fd); });
        connection.timer = StartTimer(kRequestTime, [this, fd] { Expire(fd); });
    }
}

bool QtRunningCopy::Take(int fd, Connection& connection) {
    while (true) {
        char buffer[256];
        const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (got <= 0) return false;  // the sender is gone, or the connection failed
        const bool awaitedRequest = connection.channel.AwaitsRequest();
        const RequestChannel::Step step =
            connection.channel.Take({buffer, static_cast<std::size_t>(got)}, ChannelClockNow());
        if (!step.answer.empty() &&
            send(fd, step.answer.data(), step.answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
                static_cast<ssize_t>(step.answer.size())) {
            return false;
        }
        if (step.carryOut) {
            const QByteArray request(RequestWord(*step.carryOut).data(),
                                     static_cast<int>(RequestWord(*step.carryOut).size()));
            const QByteArray token = QByteArray::fromStdString(step.activationToken);
            // In the event loop, after this connection is done with: the request may open a
            // popup or a window.
            QTimer::singleShot(0, acceptor_.get(), [this, request, token] {
                if (RequestReceived) RequestReceived(request, token);
            });
        }
        if (connection.channel.Finished()) return false;
        if (awaitedRequest && !connection.channel.AwaitsRequest()) {
            connection.timer = StartTimer(kAnswerTime, [this, fd] { Expire(fd); });
        }
    }
}

void QtRunningCopy::Read(int fd) {
    const auto found = connections_.find(fd);
    if (found != connections_.end() && !Take(fd, found->second)) Drop(fd);
}

void QtRunningCopy::Expire(int fd) {
    const auto found = connections_.find(fd);
    if (found == connections_.end()) return;
    // Nothing more is let in (a later "go" fails at its sender), then what came in time is
    // still taken.
    shutdown(fd, SHUT_RD);
    Take(fd, found->second);
    Drop(fd);
}

void QtRunningCopy::Drop(int fd) {
    const auto found = connections_.find(fd);
    if (found == connections_.end()) return;
    found->second.reader->setEnabled(false);
    // The notifier and the timer may be the ones whose signal is being handled.
    found->second.reader.release()->deleteLater();
    found->second.timer.release()->deleteLater();
    connections_.erase(found);
    close(fd);
}

}  // namespace ostrevane
