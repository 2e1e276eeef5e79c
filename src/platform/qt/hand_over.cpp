/*
 * Passes one line to a listening copy over a Unix stream socket and turns the outcome into a
 * HandOverResult. Failures up to and including connect give NoCopy; once connected, the result is
 * Taken or NoAnswer. The peer's user is checked before the request is sent, and one deadline is
 * shared by the waits of the send and receive loops.
 */
#include "platform/qt/hand_over.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostrevane {
namespace {

using Clock = std::chrono::steady_clock;

// Owns the descriptor, so each return path closes it; a copy would close it a second time.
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

// SO_PEERCRED is filled in by the kernel, not by anything the peer sends.
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// Waits for `events` on `fd` until `deadline`; false when the time ran out or the wait failed.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        // Recomputed each round, so a signal does not restart the full wait. The cast truncates:
        // 0.9 ms left counts as 0 and ends it.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        // Also true on an error or hang-up, which the send or recv that follows then reports.
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

}  // namespace

HandOverResult HandOverToRunningCopy(const std::string& socketPath, const std::string& request,
                                     std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating null must fit too, hence >= and not >.
    if (socketPath.size() >= sizeof address.sun_path) return HandOverResult::NoCopy;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0) return HandOverResult::NoCopy;
    // A socket file with nobody listening (ECONNREFUSED) or none at all (ENOENT): no copy runs.
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return HandOverResult::NoCopy;
    }
    if (!PeerIsThisUser(socket.Get())) return HandOverResult::NoAnswer;

    const std::string line = request + '\n';
    size_t sent = 0;
    while (sent < line.size()) {
        if (!WaitFor(socket.Get(), POLLOUT, deadline)) return HandOverResult::NoAnswer;
        // MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t wrote =
            send(socket.Get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return HandOverResult::NoAnswer;
        sent += static_cast<size_t>(wrote);
    }

    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        if (!WaitFor(socket.Get(), POLLIN, deadline)) return HandOverResult::NoAnswer;
        char buffer[16];
        const ssize_t got = recv(socket.Get(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return HandOverResult::NoAnswer;
        answer.append(buffer, static_cast<size_t>(got));
        // Bounds a peer that sends no newline: four full reads make 64 bytes and pass, one byte
        // more fails.
        if (answer.size() > 64) return HandOverResult::NoAnswer;
    }
    return answer.substr(0, answer.find('\n')) == "ok" ? HandOverResult::Taken
                                                       : HandOverResult::NoAnswer;
}

}  // namespace ostrevane
