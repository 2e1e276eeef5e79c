/*
 * Checks what the program tells its user when no tray is there, with the test process playing the
 * desktop's notification service. The service is registered on the session's bus before the
 * program starts, and its Notify calls are recorded in a list that the tests read. Calls are
 * handled on the test's own thread, so the tests must keep serving the bus while they wait. One
 * test leaves the service out and looks for the notice in the program's output instead.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <chrono>
#include <thread>

#include "e2e/core_application.h"
#include "e2e/e2e_fixture.h"

namespace ostrevane::e2e {
namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");

// A desktop's notification service: records the summary and body of every notification.
class NotificationService : public QDBusVirtualObject {
public:
    struct Shown {
        QString summary;
        QString body;
    };
    // Grows by one for each accepted Notify; its size serves as the count the tests check and as
    // the id sent back.
    std::vector<Shown> shown;

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.Notifications\">"
            "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
            "<arg type=\"i\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/></method>"
            "</interface>");
    }

    // The signature check guarantees eight arguments, so indexes 3 and 4, the summary and the
    // body, exist. Returning false makes Qt answer the caller with an error. The first reply
    // carries id 1, as the entry is added before the size is read.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "Notify" || message.signature() != "susssasa{sv}i") return false;
        const QVariantList arguments = message.arguments();
        shown.push_back({arguments.at(3).toString(), arguments.at(4).toString()});
        return connection.send(
            message.createReply(QVariant::fromValue(static_cast<uint>(shown.size()))));
    }
};

// The program on a desktop where no tray may ever come: it tells the user once, through the
// session's notification service, how to reach it, and still docks its icon in a tray that
// starts later.
class NoTrayEndToEnd : public EndToEndTest {
protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    NoTrayEndToEnd() { WriteList(Record("Shell", "/bin/true", 0)); }

    // The notification service on the session's bus.
    void StartNotificationService() {
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromStdString(session_->StartSessionBus()), "notifications"));
        ASSERT_TRUE(bus_->isConnected());
        // The object is registered before the name, so a caller that finds the name also finds the
        // object. The connection keeps a pointer to service_, which must outlive it.
        ASSERT_TRUE(bus_->registerVirtualObject("/org/freedesktop/Notifications", &service_));
        ASSERT_TRUE(bus_->registerService(kNotifications));
    }
    void TearDown() override {
        session_.reset();  // the program first, then the bus
        if (bus_) {
            bus_->unregisterService(kNotifications);
            // The handle is dropped first, because Qt closes a named connection only when no
            // QDBusConnection refers to it any more.
            bus_.reset();
            QDBusConnection::disconnectFromBus("notifications");
        }
    }

    // Serves the bus for `time`, as the desktop would, or until `condition` holds.
    static bool Serve(
        std::chrono::milliseconds time,
        const std::function<bool()>& condition = [] { return false; }) {
        // With the default condition, which never holds, this serves for the whole time and
        // returns false; Serve(6s) is simply six seconds of service.
        return WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return condition();
            },
            time);
    }

    // Long enough for the splash (its animation and 3 s) and the program's wait for a tray.
    static constexpr auto kNoticeComesWithin = 20s;

    std::unique_ptr<QDBusConnection> bus_;
    NotificationService service_;
};

TEST_F(NoTrayEndToEnd, WithNoTrayTheUserIsToldOnceHowToReachItAndALaterTrayGetsTheIcon) {
    StartNotificationService();
    session_->StartProgram(OSTREVANE_EXECUTABLE, {{"XDG_CURRENT_DESKTOP", "GNOME"}});
    ASSERT_TRUE(Serve(kNoticeComesWithin, [&] { return !service_.shown.empty(); }))
        << "nobody was told";
    Serve(6s);  // however long it goes on without a tray
    // Fatal on a mismatch, since the next statement reads the first entry.
    ASSERT_EQ(service_.shown.size(), 1U);
    const std::string text =
        (service_.shown[0].summary + "\n" + service_.shown[0].body).toStdString();
    for (const char* says :
         {"running", "start Ostrevane again", "ostrevane --menu", "AppIndicator extension"}) {
        EXPECT_NE(text.find(says), std::string::npos) << "does not say " << says << ": " << text;
    }
    EXPECT_EQ(session_->ProgramOutput().find("No system tray"), std::string::npos)
        << "told twice: " << session_->ProgramOutput();

    session_->StartTray();
    EXPECT_TRUE(WaitForIcon().has_value()) << "a tray that came late got no icon";
    Serve(1s);
    EXPECT_EQ(service_.shown.size(), 1U);
    EXPECT_TRUE(session_->ProgramRunning());
}

TEST_F(NoTrayEndToEnd, WithATrayNobodyIsTold) {
    StartNotificationService();
    session_->StartTray();
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    ASSERT_TRUE(WaitForIcon().has_value());
    // 20 s less 5 s leaves 15 s in which a mistaken notice could still arrive.
    Serve(kNoticeComesWithin - 5s);
    EXPECT_TRUE(service_.shown.empty()) << service_.shown.front().body.toStdString();
    EXPECT_EQ(session_->ProgramOutput().find("No system tray"), std::string::npos);
}

TEST_F(NoTrayEndToEnd, WithoutANotificationServiceTheNoticeGoesToStandardError) {
    // A bus without the service: nothing has to be served here, so plain waiting is enough.
    session_->StartSessionBus();
    session_->StartProgram(OSTREVANE_EXECUTABLE, {{"XDG_CURRENT_DESKTOP", "XFCE"}});
    std::string output;
    EXPECT_TRUE(WaitUntil(
        [&] {
            output = session_->ProgramOutput();
            return output.find("No system tray") != std::string::npos;
        },
        kNoticeComesWithin))
        << output;
    EXPECT_NE(output.find("ostrevane --menu"), std::string::npos) << output;
    EXPECT_EQ(output.find("AppIndicator"), std::string::npos) << "not on GNOME: " << output;
    std::this_thread::sleep_for(6s);
    output = session_->ProgramOutput();
    // The first and the last occurrence share a position only when the text occurs once.
    EXPECT_EQ(output.find("No system tray"), output.rfind("No system tray")) << "told twice";
}

}  // namespace
}  // namespace ostrevane::e2e
