/*
 * Runs the real program in a compositor session created afresh for each test and checks its tray
 * item from the panel's side. Set-up opens a named connection to the session's bus and writes a
 * three-entry list file, which must exist before the program starts. A test then starts host and
 * program in the order it needs, reads the registered item from the watcher, asks the item for its
 * menu path, fetches the layout and sends a click by entry id. Results show up as a marker file, a
 * window in sway's tree or the exit code, and are mostly polled for because they follow the click
 * asynchronously.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <csignal>
#include <fstream>
#include <thread>

#include "e2e/e2e_session.h"
#include "e2e/wayland_programs.h"
#include "e2e/wayland_session.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
// Starting this path fails because nothing exists there. The same string is looked for as the
// warning box's title, so the list entry and the window check must share it.
const QString kMissingProgram = QStringLiteral("/nonexistent/ostrevane-missing");

struct MenuItem {
    // The id is what a click event has to name; the label only serves to find the entry.
    int id = 0;
    QString label;  // "-" for a separator
};

// The shown children of an exported menu's root (com.canonical.dbusmenu's layout: id,
// properties, children).
std::vector<MenuItem> ShownChildren(const QDBusArgument& root) {
    std::vector<MenuItem> shown;
    int rootId = 0;
    QVariantMap rootProperties;
    // The reads must follow the layout's order (id, properties, children), since each one moves
    // the argument's read position.
    root.beginStructure();
    root >> rootId >> rootProperties;
    root.beginArray();
    while (!root.atEnd()) {
        // The array holds variants, each wrapping one child structure, so a child has to be
        // unwrapped before its fields can be read.
        QDBusVariant childVariant;
        root >> childVariant;
        const QDBusArgument child = childVariant.variant().value<QDBusArgument>();
        int id = 0;
        QVariantMap properties;
        child.beginStructure();
        child >> id >> properties;
        // The child's own children are left unread, so submenu entries never appear in the result.
        child.endStructure();
        // dbusmenu leaves out properties that have their default value: a missing "visible" means
        // shown, and a missing "type" means an ordinary entry.
        if (!properties.value("visible", true).toBool()) continue;
        const bool separator = properties.value("type").toString() == "separator";
        shown.push_back(
            {id, separator ? QStringLiteral("-") : properties.value("label").toString()});
    }
    root.endArray();
    root.endStructure();
    return shown;
}

// The real program on a headless sway with waybar as its StatusNotifierItem host; the tests
// drive the exported menu over D-Bus, as a click in the host's menu would, and look for the
// program's windows in sway's tree.
class TrayOnWayland : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        session_ = std::make_unique<WaylandSession>(std::string("wayland-") + test->name(),
                                                    ArtefactFolder());
        // The bus address belongs to this test's session, so the connection is opened by address
        // instead of taking the process's default session bus.
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(session_->BusAddress()), kBus));
        ASSERT_TRUE(bus_->isConnected());

        const fs::path script = session_->Root() / "first.sh";
        // The temporary stream closes at the end of the statement, so the script is fully written
        // before its mode changes. When run, it writes its arguments to the marker file.
        std::ofstream(script) << "#!/bin/sh\necho \"$@\" > \"" << Marker().string() << "\"\n";
        chmod(script.c_str(), 0755);
        // Each record is a quoted title, a quoted command line and a number, ended by CRLF. The
        // first command passes the argument "one" to the script.
        std::ofstream(session_->AppFolder() / "Progams.lst", std::ios::binary)
            << "\"&First\",\"" << script.string() << " one\",0\r\n"
            << "\"Missing\",\"" << kMissingProgram.toStdString() << "\",0\r\n"
            << "\"Third\",\"/bin/true\",0\r\n";
    }
    void TearDown() override {
        // Dropping the object does not free the connection's name. Without the disconnect, the
        // next test's connectToBus with the same name would get this old connection instead of one
        // to its own bus. The session goes last, after its client has left.
        bus_.reset();
        QDBusConnection::disconnectFromBus(kBus);
        session_.reset();
    }

    // Absent until the first entry's script has run, so its existence proves the launch.
    fs::path Marker() const { return session_->Root() / "first.ran"; }

    QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments) const {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
        call.setArguments(arguments);
        // Blocks for at most five seconds. A failure comes back as an error message, so callers
        // look at the reply's type or at what its arguments convert to.
        return bus_->call(call, QDBus::Block, 5000);
    }
    // The items registered with the host's watcher; none while there is no host.
    QStringList RegisteredItems() const {
        const QDBusMessage reply =
            Call(kWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                 {kWatcher, "RegisteredStatusNotifierItems"});
        // With no watcher on the bus the call returns an error, which counts as an empty list.
        // Waiting for an item can therefore begin before the host is up.
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        return reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
    }
    // Starts the program and waits for its item; returns the item's service name.
    std::optional<QString> WaitForItem(std::chrono::milliseconds timeout = 20s) const {
        QStringList items;
        // The condition stores the list it tests, so the list that ended the wait is the one used
        // below.
        if (!WaitUntil([&] { return !(items = RegisteredItems()).isEmpty(); }, timeout)) {
            return std::nullopt;
        }
        // waybar lists an item as "<service><object path>".
        const QString item = items.first();
        // For example, ":1.7/StatusNotifierItem" gives ":1.7". Without a slash indexOf is -1, and
        // left(-1) returns the whole string.
        return item.left(item.indexOf('/'));
    }
    QString MenuPath(const QString& item) const {
        const QDBusMessage reply =
            Call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                 {"org.kde.StatusNotifierItem", "Menu"});
        // A reply without the expected types falls through these conversions as default values and
        // ends as an empty path.
        return reply.arguments()
            .value(0)
            .value<QDBusVariant>()
            .variant()
            .value<QDBusObjectPath>()
            .path();
    }
    std::vector<MenuItem> Menu(const QString& item, const QString& menuPath) const {
        // Parent 0 is the root, depth -1 asks for all levels, and an empty name list asks for all
        // properties. The reply holds a revision first, then the layout.
        const QDBusMessage reply =
            Call(item, menuPath, "com.canonical.dbusmenu", "GetLayout", {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return {};
        return ShownChildren(reply.arguments().at(1).value<QDBusArgument>());
    }
    // Chooses the item labelled so in the exported menu, as a click in the host's menu does.
    bool Choose(const QString& label) const {
        // Waits for registration, so a test may call this straight after starting the program.
        // Path and ids are fetched anew for each click.
        const auto item = WaitForItem();
        if (!item) return false;
        const QString menuPath = MenuPath(*item);
        for (const MenuItem& entry : Menu(*item, menuPath)) {
            if (entry.label != label) continue;
            // The event takes an id, a type, a variant and an unsigned timestamp, hence the
            // QDBusVariant wrapper and 0u.
            const QDBusMessage reply =
                Call(*item, menuPath, "com.canonical.dbusmenu", "Event",
                     {entry.id, "clicked", QVariant::fromValue(QDBusVariant(QString())), 0u});
            // True means the program answered the event; its effect may come later, so the tests
            // wait for that separately.
            return reply.type() == QDBusMessage::ReplyMessage;
        }
        return false;
    }

    static constexpr const char* kBus = "wayland-tray-test";
    std::unique_ptr<WaylandSession> session_;
    std::unique_ptr<QDBusConnection> bus_;
};

TEST_F(TrayOnWayland, TheItemRegistersItsMenuStartsAnEntryAndExitEndsTheProgram) {
    session_->StartHost();
    // Taken before the launch, so both recorded times include the program's own start-up.
    const auto started = Clock::now();
    session_->StartProgram(ProgramUnderTest());
    // The splash first: looked for as often as the compositor answers.
    const auto splashShown = [&] {
        for (const SwayWindow& window : session_->Windows()) {
            if (window.appId == "ostrevane") return true;
        }
        return false;
    };
    while (!splashShown() && Clock::now() - started < 20s) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(splashShown()) << "no splash on screen";
    RecordProperty("splash_after_ms",
                   static_cast<int>((Clock::now() - started) / std::chrono::milliseconds(1)));
    const auto item = WaitForItem();
    ASSERT_TRUE(item.has_value()) << "the item never registered with the host";
    RecordProperty("registered_after_ms",
                   static_cast<int>((Clock::now() - started) / std::chrono::milliseconds(1)));
    session_->Screenshot("registered");

    const QString menuPath = MenuPath(*item);
    ASSERT_FALSE(menuPath.isEmpty());
    QStringList labels;
    for (const MenuItem& entry : Menu(*item, menuPath)) labels << entry.label;
    // The entries in order (access keys as dbusmenu writes them), the separator, the fixed items.
    EXPECT_EQ(labels, QStringList({"_First", "Missing", "Third", "-", "Edit Program List",
                                   "About Ostrel", "Exit Ostrel"}))
        << labels.join(" | ").toStdString();

    ASSERT_TRUE(Choose("_First"));
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(Marker()); })) << "the entry did not start";
    EXPECT_TRUE(session_->ProgramRunning());

    ASSERT_TRUE(Choose("Exit Ostrel"));
    EXPECT_EQ(session_->WaitForProgramExit(), 0);
    // The host is still running here, so the list empties when its watcher drops the item.
    EXPECT_TRUE(WaitUntil([&] { return RegisteredItems().isEmpty(); }))
        << "the item stayed with the host";
    session_->Screenshot("exited");
}

TEST_F(TrayOnWayland, AMissingProgramShowsTheWarningBox) {
    session_->StartHost();
    session_->StartProgram(ProgramUnderTest());
    ASSERT_TRUE(Choose("Missing"));
    // The warning box is titled with the command that could not be started.
    const auto warning = session_->WaitForWindow(kMissingProgram.toStdString());
    ASSERT_TRUE(warning.has_value()) << "no warning box in the compositor's tree";
    EXPECT_EQ(warning->appId, "ostrevane");
    session_->Screenshot("warning");

    session_->Keys({"Return"});
    // Holds once no window in the tree bears the title; one match keeps the wait going.
    EXPECT_TRUE(WaitUntil([&] {
        for (const SwayWindow& window : session_->Windows()) {
            if (window.name == kMissingProgram.toStdString()) return false;
        }
        return true;
    })) << "Enter did not close the warning box";
    EXPECT_TRUE(session_->ProgramRunning());
}

TEST_F(TrayOnWayland, AboutAndEditProgramListOpenTheirWindows) {
    session_->StartHost();
    session_->StartProgram(ProgramUnderTest());

    ASSERT_TRUE(Choose("About Ostrel"));
    ASSERT_TRUE(session_->WaitForWindow("About Ostrevane").has_value()) << "no About box";
    session_->Screenshot("about");
    session_->Keys({"Return"});  // OK
    EXPECT_TRUE(WaitUntil([&] {
        for (const SwayWindow& window : session_->Windows()) {
            if (window.name == "About Ostrevane") return false;
        }
        return true;
    })) << "OK did not close the About box";

    // The editor carries the program's title, as the splash does; the splash was gone before
    // the item registered.
    ASSERT_TRUE(Choose("Edit Program List"));
    const auto editor = session_->WaitForWindow("Ostrevane");
    ASSERT_TRUE(editor.has_value()) << "no editor window";
    session_->Screenshot("editor");
    EXPECT_TRUE(session_->ProgramRunning());
}

TEST_F(TrayOnWayland, SigtermEndsTheProgramAndTheItemLeavesTheHost) {
    session_->StartHost();
    session_->StartProgram(ProgramUnderTest());
    // The item must be registered before the signal, or the empty list checked at the end would
    // prove nothing.
    ASSERT_TRUE(WaitForItem().has_value());

    session_->SignalProgram(SIGTERM);
    EXPECT_EQ(session_->WaitForProgramExit(), 0);
    EXPECT_TRUE(WaitUntil([&] { return RegisteredItems().isEmpty(); }))
        << "the item stayed with the host";
}

TEST_F(TrayOnWayland, AHostThatStartsAfterTheProgramGetsTheItem) {
    // The host is deliberately not started yet, so the program comes up with no watcher on the
    // bus.
    session_->StartProgram(ProgramUnderTest());
    // Past the splash: the program is already waiting for a host.
    std::this_thread::sleep_for(6s);
    EXPECT_TRUE(session_->ProgramRunning());
    session_->StartHost();
    ASSERT_TRUE(WaitForItem().has_value()) << "the item never reached the late host";
    // Going through the menu shows that the item registered late also answers clicks.
    ASSERT_TRUE(Choose("Exit Ostrel"));
    EXPECT_EQ(session_->WaitForProgramExit(), 0);
}

}  // namespace
}  // namespace ostrevane::e2e
