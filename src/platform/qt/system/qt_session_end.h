#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "platform/end_request.h"

class QSocketNotifier;

namespace ostrevane {

// Tells when the system asks the program to end: SIGTERM, SIGINT or SIGHUP (the way a session
// ending or a task manager stops a desktop program), or the session manager quitting the
// application. `EndRequested` runs on the user-interface thread, at most once, from whatever
// event loop is running, a nested one too (a message box): the handler ends the program, which
// leaves every loop.
//
// The session manager's quit reaches the application as a Quit event. Qt would answer it by
// closing every window first, message boxes included (as if their escape button were pressed),
// and would give up the quit when a form keeps its window: so while a handler sets that
// request, the event goes to the handler instead, before any window is touched.
class QtSessionEnd : public QObject, public EndRequests {
public:
    enum class Cause { Signal, SessionQuit };

    QtSessionEnd();
    ~QtSessionEnd() override;

    std::function<void(Cause)> EndRequested;
    // The same, for the program: the session manager's quit as SessionEnding, a signal as
    // Stopped.
    void WhenEndRequested(std::function<void(EndRequests::Cause)> handler) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Notify(Cause cause);

    std::unique_ptr<QSocketNotifier> notifier_;
    bool notified_ = false;
};

}  // namespace ostrevane
