/*
 * Turns SIGTERM, SIGINT, SIGHUP and the application's Quit event into one call of EndRequested. A
 * signal travels as a byte through a socket pair to a notifier in the event loop, a Quit event is
 * caught by an event filter, and both paths meet in Notify, which lets only the first through. The
 * application object must exist before the constructor runs.
 */
#include "platform/qt/system/qt_session_end.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <csignal>
#include <utility>

namespace ostrevane {
namespace {

// The signal handler only writes a byte here; the user-interface thread reads it.
int signalPipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int signalNumber) {
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

}  // namespace

QtSessionEnd::QtSessionEnd() {
    if (signalPipe[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
    }
    if (signalPipe[0] >= 0) {
        // Only the writing end is non-blocking, so the signal handler cannot hang on a full
        // buffer; a byte dropped then costs nothing, as earlier ones still wait to be read.
        fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
            char byte = 0;
            [[maybe_unused]] const ssize_t got = read(signalPipe[0], &byte, 1);
            Notify(Cause::Signal);
        });
        struct sigaction action {};
        action.sa_handler = WriteSignalByte;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            sigaction(signalNumber, &action, nullptr);
        }
    }
    QCoreApplication::instance()->installEventFilter(this);
}

bool QtSessionEnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || !EndRequested) {
        return false;
    }
    Notify(Cause::SessionQuit);
    return true;
}

QtSessionEnd::~QtSessionEnd() {
    // From here a signal ends the process again instead of writing a byte nobody reads.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

void QtSessionEnd::Notify(Cause cause) {
    if (notified_) return;
    notified_ = true;
    // The copy keeps the handler alive while it runs, even if it replaces or clears EndRequested.
    if (auto handler = EndRequested) handler(cause);
}

void QtSessionEnd::WhenEndRequested(std::function<void(EndRequests::Cause)> handler) {
    // Wrapping an empty handler would make EndRequested look set, and eventFilter would then hold
    // back Quit.
    if (!handler) {
        EndRequested = nullptr;
        return;
    }
    EndRequested = [handler = std::move(handler)](Cause cause) {
        handler(cause == Cause::SessionQuit ? EndRequests::Cause::SessionEnding
                                            : EndRequests::Cause::Stopped);
    };
}

}  // namespace ostrevane
