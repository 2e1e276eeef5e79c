#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace ostrevane {

// Tells when the system asks the program to end: SIGTERM, SIGINT or SIGHUP (the way a session
// ending or a task manager stops a desktop program), or the session manager quitting the
// application. `EndRequested` runs on the user-interface thread, at most once.
class QtSessionEnd : public QObject {
public:
    enum class Cause { Signal, SessionQuit };

    QtSessionEnd();
    ~QtSessionEnd() override;

    std::function<void(Cause)> EndRequested;

private:
    void Notify(Cause cause);

    std::unique_ptr<QSocketNotifier> notifier_;
    bool notified_ = false;
};

}  // namespace ostrevane
