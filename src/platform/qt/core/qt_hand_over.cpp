#include "platform/qt/core/qt_hand_over.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace ostrevane {
namespace {

using Clock = std::chrono::steady_clock;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Waits for `events` on `fd` until `deadline`; false when the time ran out or the wait failed.
// What arrived before the deadline counts even when this process looks only after it.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd, events, 0};
        const int ready =
            poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

bool SendAll(int fd, const std::string& text, Clock::time_point deadline) {
    size_t sent = 0;
    while (sent < text.size()) {
        if (!WaitFor(fd, POLLOUT, deadline)) return false;
        const ssize_t wrote = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (wrote <= 0) return false;
        sent += static_cast<size_t>(wrote);
    }
    return true;
}

}  // namespace

std::int64_t ChannelClockNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

HandOverOutcome HandOverToRunningCopy(const std::string& socketPath, RunningCopyRequest request,
                                      std::chrono::milliseconds timeout,
                                      const std::string& activationToken) {
    HandOverOutcome outcome;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) return outcome;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0) return outcome;
    // A socket file with nobody listening (ECONNREFUSED), none at all (ENOENT), or a listener
    // whose queue is full (EAGAIN): nothing takes the request now. Nor does another user.
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !PeerIsThisUser(socket.Get())) {
        return outcome;
    }
    outcome.result = HandOverResult::NoAnswer;
    const auto deadline = Clock::now() + timeout;
    const std::int64_t channelDeadline = ChannelClockNow() + timeout.count();
    if (!SendAll(socket.Get(), RequestLine(request, channelDeadline, activationToken), deadline))
        return outcome;

    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        if (!WaitFor(socket.Get(), POLLIN, deadline)) return outcome;
        char buffer[kLongestChannelLine];
        const ssize_t got = recv(socket.Get(), buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return outcome;
        answer.append(buffer, static_cast<size_t>(got));
        if (answer.size() > kLongestChannelLine) return outcome;
    }
    answer.resize(answer.find('\n'));
    if (answer == kTakenAnswer) {
        // The running copy carries the request out once told that this start reports success;
        // a copy that gave up waiting has shut its end, and the send fails.
        if (SendAll(socket.Get(), std::string(kGoLine), Clock::now() + timeout)) {
            outcome.result = HandOverResult::Taken;
        }
    } else if (answer.compare(0, kRefusedAnswer.size(), kRefusedAnswer) == 0) {
        outcome.refusal = answer.substr(kRefusedAnswer.size());
    }
    return outcome;
}

HandOverOutcome HandOverOrTakeLock(const std::string& listFilePath, RunningCopyRequest request,
                                   const HandOverTimes& times,
                                   const std::function<bool()>& mayBecomeTheCopy,
                                   const std::string& activationToken) {
    const auto listenDeadline = Clock::now() + times.listen;
    bool mayBecome = false;
    while (true) {
        auto lock = std::make_unique<RunningCopyLock>(listFilePath, false);
        bool held = lock->IsOpen() && lock->TryTake();
        if (held || !lock->IsOpen()) {
            // Nobody holds the lock: this start becomes the running copy.
            if (!mayBecome && !mayBecomeTheCopy()) return {};
            mayBecome = true;
            if (!held) {
                lock = std::make_unique<RunningCopyLock>(listFilePath, true);
                if (!lock->IsOpen()) return {};
                held = lock->TryTake();
            }
            if (held) {
                HandOverOutcome outcome;
                outcome.lock = std::move(lock);
                return outcome;
            }
            continue;  // another start took it in between: hand over to that one
        }
        const std::string socketPath = lock->ListeningAt();
        if (!socketPath.empty()) {
            HandOverOutcome outcome =
                HandOverToRunningCopy(socketPath, request, times.answer, activationToken);
            if (outcome.result != HandOverResult::NoCopy) return outcome;
        }
        if (Clock::now() >= listenDeadline) {
            HandOverOutcome outcome;
            outcome.result = HandOverResult::NoAnswer;
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string RefusedMessage(const std::string& reason) {
    return "Ostrevane is already running for this program list but refused the request (" + reason +
           ").";
}

}  // namespace ostrevane
