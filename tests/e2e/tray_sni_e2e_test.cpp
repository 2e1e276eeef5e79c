#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <csignal>

#include "e2e/core_application.h"
#include "e2e/e2e_fixture.h"

namespace ostrevane::e2e {
namespace {

namespace fs = std::filesystem;

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// A StatusNotifierItem watcher with a host registered, as a desktop panel (KDE Plasma, GNOME's
// AppIndicator extension) runs it: it records the items that register.
class Watcher : public QDBusVirtualObject {
public:
    QStringList items;

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" "
            "direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" "
            "direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (member == "RegisterStatusNotifierItem") {
            const QString item = message.arguments().value(0).toString();
            // An item may give its object path instead of its service: then it is the sender.
            items << (item.startsWith('/') ? message.service() : item);
            return connection.send(message.createReply());
        }
        if (member == "RegisterStatusNotifierHost") return connection.send(message.createReply());
        if (member == "Get") {
            const QString property = message.arguments().value(1).toString();
            return connection.send(
                message.createReply(QVariant::fromValue(QDBusVariant(Property(property)))));
        }
        if (member == "GetAll") {
            QVariantMap all;
            for (const char* name : {"RegisteredStatusNotifierItems",
                                     "IsStatusNotifierHostRegistered", "ProtocolVersion"}) {
                all[name] = Property(name);
            }
            return connection.send(message.createReply(all));
        }
        return false;
    }

private:
    QVariant Property(const QString& name) const {
        if (name == "RegisteredStatusNotifierItems") return items;
        if (name == "IsStatusNotifierHostRegistered") return true;
        if (name == "ProtocolVersion") return 0;
        return {};
    }
};

// One item of an exported menu (com.canonical.dbusmenu's layout).
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuNode> children;
};

MenuNode ReadNode(const QDBusArgument& argument) {
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.push_back(ReadNode(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

class TrayStatusNotifierEndToEnd : public EndToEndTest {
protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    void SetUp() override {
        const std::string address = session_->StartSessionBus();
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(address), "tray-sni-host"));
        ASSERT_TRUE(bus_->isConnected());
        ASSERT_TRUE(bus_->registerVirtualObject("/StatusNotifierWatcher", &watcher_));
        ASSERT_TRUE(bus_->registerService(kWatcher));

        WriteList(Record("&First", "/bin/true", 0) +
                  Record("Second", WriteMarkerScript("second").string() + " two", 0) +
                  Record("Third", "/bin/true", 0));
    }
    void TearDown() override {
        session_.reset();  // the program first, then the bus
        bus_->unregisterService(kWatcher);
        bus_.reset();
        QDBusConnection::disconnectFromBus("tray-sni-host");
    }

    // Polls while serving the bus.
    static bool WaitServing(const std::function<bool()>& condition) {
        return WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return condition();
            },
            20s);
    }
    QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments) const {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
        call.setArguments(arguments);
        return bus_->call(call, QDBus::Block, 5000);
    }
    // The shown items of the item's menu: labels, "-" for a separator.
    QStringList ShownItems(const QString& item, const QString& menuPath,
                           std::vector<int>* ids) const {
        const QDBusMessage reply =
            Call(item, menuPath, "com.canonical.dbusmenu", "GetLayout", {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return {};
        const MenuNode root = ReadNode(reply.arguments().at(1).value<QDBusArgument>());
        QStringList shown;
        for (const MenuNode& child : root.children) {
            if (!child.properties.value("visible", true).toBool()) continue;
            const bool separator = child.properties.value("type").toString() == "separator";
            shown << (separator ? QStringLiteral("-") : child.properties.value("label").toString());
            if (ids != nullptr) ids->push_back(child.id);
        }
        return shown;
    }

    // The registered item and the object path of its exported menu; empty when none came.
    std::pair<QString, QString> WaitForItemAndMenu() {
        if (!WaitServing([&] { return !watcher_.items.isEmpty(); })) return {};
        const QString item = watcher_.items.first();
        const QDBusMessage menuProperty =
            Call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                 {"org.kde.StatusNotifierItem", "Menu"});
        return {item, menuProperty.arguments()
                          .value(0)
                          .value<QDBusVariant>()
                          .variant()
                          .value<QDBusObjectPath>()
                          .path()};
    }

    std::unique_ptr<QDBusConnection> bus_;
    Watcher watcher_;
};

TEST_F(TrayStatusNotifierEndToEnd, TheItemRegistersAndItsExportedMenuLaunchesTheEntries) {
    const auto started = std::chrono::steady_clock::now();
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    ASSERT_TRUE(WaitServing([&] { return !watcher_.items.isEmpty(); }))
        << "the program never registered a StatusNotifierItem";
    RecordProperty("registered_after_ms",
                   static_cast<int>((std::chrono::steady_clock::now() - started) / 1ms));
    const QString item = watcher_.items.first();

    const QDBusMessage menuProperty =
        Call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
             {"org.kde.StatusNotifierItem", "Menu"});
    ASSERT_EQ(menuProperty.type(), QDBusMessage::ReplyMessage)
        << menuProperty.errorMessage().toStdString();
    const QString menuPath = menuProperty.arguments()
                                 .value(0)
                                 .value<QDBusVariant>()
                                 .variant()
                                 .value<QDBusObjectPath>()
                                 .path();
    ASSERT_FALSE(menuPath.isEmpty());

    // The host sees the entries (access keys as dbusmenu writes them), the separator and the
    // three fixed items, in order.
    const QStringList expected = {"_First",       "Second",     "Third", "-", "Edit Program List",
                                  "About Ostrel", "Exit Ostrel"};
    QStringList shown;
    std::vector<int> ids;
    EXPECT_TRUE(WaitServing([&] {
        ids.clear();
        shown = ShownItems(item, menuPath, &ids);
        return shown == expected;
    })) << shown.join(" | ").toStdString();
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(expected.size()));

    // The host reports a click on the second entry.
    Call(item, menuPath, "com.canonical.dbusmenu", "Event",
         {ids[1], "clicked", QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_TRUE(WaitServing([&] { return fs::exists(Marker("second")); }))
        << "choosing the entry in the host's menu started nothing";
    EXPECT_TRUE(session_->ProgramRunning());

    // And Exit, chosen the same way, ends the program.
    Call(item, menuPath, "com.canonical.dbusmenu", "Event",
         {ids[6], "clicked", QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_EQ(session_->WaitForProgramExit(), 0);
}

// The first start on a fresh home, with the program's menu entry installed: there is no list
// file, so the program writes the sample entry and shows it, and registers itself to start at
// login by copying its menu entry to the autostart folder.
TEST_F(TrayStatusNotifierEndToEnd, TheFirstStartWritesTheSampleEntryAndTheAutostartEntry) {
    fs::remove(ListFile());
    const fs::path installed = session_->DataHome() / "applications" / "ostrevane.desktop";
    fs::create_directories(installed.parent_path());
    fs::copy_file(OSTREVANE_DESKTOP_ENTRY, installed);
    const fs::path autostart = session_->ConfigHome() / "autostart" / "Ostrevane.desktop";
    ASSERT_FALSE(fs::exists(autostart));

    session_->StartProgram(OSTREVANE_EXECUTABLE);
    const auto [item, menuPath] = WaitForItemAndMenu();
    ASSERT_FALSE(menuPath.isEmpty()) << "the program never registered a StatusNotifierItem";
    const QStringList expected = {"SampleProg", "-", "Edit Program List", "About Ostrel",
                                  "Exit Ostrel"};
    QStringList shown;
    EXPECT_TRUE(WaitServing([&] {
        shown = ShownItems(item, menuPath, nullptr);
        return shown == expected;
    })) << shown.join(" | ").toStdString();
    EXPECT_EQ(Bytes(ListFile()), "\"SampleProg\",\"path\",0\r\n");
    EXPECT_EQ(Bytes(autostart), Bytes(installed));
    EXPECT_FALSE(Bytes(installed).empty());
    EXPECT_TRUE(session_->ProgramRunning());
}

// Someone else edits the list file while the program runs: the host's menu follows within two
// seconds, and a broken line is reported and kept, as at start-up.
TEST_F(TrayStatusNotifierEndToEnd, HandEditsOfTheListFileReachTheMenuWithinTwoSeconds) {
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    const auto [item, menuPath] = WaitForItemAndMenu();
    ASSERT_FALSE(menuPath.isEmpty()) << "the program never registered a StatusNotifierItem";
    const QStringList fixed = {"-", "Edit Program List", "About Ostrel", "Exit Ostrel"};
    ASSERT_TRUE(WaitServing([&] {
        return ShownItems(item, menuPath, nullptr) ==
               QStringList({"_First", "Second", "Third"}) + fixed;
    }));
    const auto edit = [&](const std::string& bytes, const QStringList& entries) {
        WriteList(bytes);
        QStringList shown;
        const bool followed = WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                shown = ShownItems(item, menuPath, nullptr);
                return shown == entries + fixed;
            },
            2s);
        EXPECT_TRUE(followed) << shown.join(" | ").toStdString();
    };
    edit(
        "\"&First\",\"/bin/true\",0\r\n\"Second\",\"/bin/true\",0\r\n\"Third\",\"/bin/true\",0\r\n"
        "\"Fourth\",\"/bin/true\",0\r\n",
        {"_First", "Second", "Third", "Fourth"});
    edit("\"&First\",\"/bin/true\",0\r\n\"Fourth\",\"/bin/true\",0\r\n", {"_First", "Fourth"});
    edit("\"&First\",\"/bin/true\",0\r\nbroken line\r\n\"Fifth\",\"/bin/true\",0\r\n",
         {"_First", "Fifth"});
    // The broken line is reported in a box and kept in a copy beside the file.
    EXPECT_TRUE(session_->WaitForWindow("Ostrevane", 5s).has_value());
    EXPECT_TRUE(fs::exists(session_->AppFolder() / "Progams.lst.bak"));
    session_->Screenshot("reported");
    EXPECT_TRUE(session_->ProgramRunning());
}

// A panel that starts long after the program (a slow login), and one that restarts: the item
// reaches the host within two seconds each time. The program follows the bus rather than polling
// it, so nothing in it changes with the wait; the wait outlasts the splash and the time after
// which the program tells the user that no tray has come, the last things it does on a timer.
TEST_F(TrayStatusNotifierEndToEnd, AHostThatComesLateOrComesBackGetsTheItem) {
    bus_->unregisterService(kWatcher);
    session_->StartProgram(OSTREVANE_EXECUTABLE);
    WaitUntil(
        [&] {
            QCoreApplication::processEvents();
            return false;
        },
        15s);
    ASSERT_TRUE(session_->ProgramRunning());
    ASSERT_TRUE(watcher_.items.isEmpty());

    const auto registersWithinTwoSeconds = [&] {
        watcher_.items.clear();
        EXPECT_TRUE(bus_->registerService(kWatcher));
        return WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                return !watcher_.items.isEmpty();
            },
            2s);
    };
    EXPECT_TRUE(registersWithinTwoSeconds()) << "the late host never got the item";
    bus_->unregisterService(kWatcher);
    EXPECT_TRUE(registersWithinTwoSeconds()) << "the host that came back never got the item";
    session_->SignalProgram(SIGTERM);
    EXPECT_EQ(session_->WaitForProgramExit(), 0);
}

}  // namespace
}  // namespace ostrevane::e2e
