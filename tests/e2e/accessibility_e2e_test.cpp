// What a screen reader is told about the program's windows: the real program on Xvfb with the
// accessibility bus of the session (started on demand by the session bus), its tree read over
// D-Bus as a screen reader reads it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/core_application.h"
#include "e2e/e2e_fixture.h"

namespace ostrevane::e2e {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
// Relation types and states as the accessibility bus numbers them.
constexpr unsigned kLabelFor = 1;
constexpr unsigned kLabelledBy = 2;
constexpr unsigned kFocusable = 11;
constexpr unsigned kFocused = 12;
constexpr unsigned kShowing = 25;

// An object on the accessibility bus: the connection that owns it and its path.
using ObjectRef = std::pair<std::string, std::string>;

// One object of the tree, as a screen reader reads it.
struct Node {
    ObjectRef ref;
    std::string role;
    std::string name;
    bool focusable = false;
    bool focused = false;
    bool showing = false;
    std::vector<ObjectRef> labelFor;
    std::vector<ObjectRef> labelledBy;
    std::vector<Node> children;
};

std::vector<ObjectRef> ReadRefs(const QDBusArgument& argument) {
    std::vector<ObjectRef> refs;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        refs.emplace_back(service.toStdString(), path.path().toStdString());
    }
    argument.endArray();
    return refs;
}

// The accessibility bus the session bus hands out, and the tree of one application on it.
class AccessibilityBus {
public:
    explicit AccessibilityBus(const std::string& sessionAddress) {
        QDBusConnection session =
            QDBusConnection::connectToBus(QString::fromStdString(sessionAddress), "a11y-session");
        const QDBusMessage reply = session.call(QDBusMessage::createMethodCall(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            address_ = reply.arguments().at(0).toString().toStdString();
            bus_ = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(QString::fromStdString(address_), "a11y-bus"));
        }
    }
    ~AccessibilityBus() {
        bus_.reset();
        QDBusConnection::disconnectFromBus("a11y-bus");
        QDBusConnection::disconnectFromBus("a11y-session");
    }

    bool Connected() const { return bus_ && bus_->isConnected(); }
    const std::string& Address() const { return address_; }

    // Tells the applications that someone listens for `event`: they send only such events.
    bool ListenFor(const QString& event) const {
        const QDBusMessage reply = Call({"org.a11y.atspi.Registry", "/org/a11y/atspi/registry"},
                                        "org.a11y.atspi.Registry", "RegisterEvent", {event});
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    // The applications on the bus: only the program, on the session's own bus.
    std::vector<ObjectRef> Applications() const {
        return Children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"});
    }

    Node Read(const ObjectRef& ref) const {
        Node node;
        node.ref = ref;
        node.role =
            Call(ref, kAccessible, "GetRoleName").arguments().value(0).toString().toStdString();
        node.name = Name(ref);
        const QDBusMessage states = Call(ref, kAccessible, "GetState");
        if (!states.arguments().isEmpty()) {
            const QDBusArgument argument = states.arguments().at(0).value<QDBusArgument>();
            std::vector<unsigned> words;
            argument.beginArray();
            while (!argument.atEnd()) {
                unsigned word = 0;
                argument >> word;
                words.push_back(word);
            }
            argument.endArray();
            const auto has = [&](unsigned state) {
                return state / 32 < words.size() && (words[state / 32] >> (state % 32) & 1u) != 0;
            };
            node.focusable = has(kFocusable);
            node.focused = has(kFocused);
            node.showing = has(kShowing);
        }
        const QDBusMessage relations = Call(ref, kAccessible, "GetRelationSet");
        if (!relations.arguments().isEmpty()) {
            const QDBusArgument argument = relations.arguments().at(0).value<QDBusArgument>();
            argument.beginArray();
            while (!argument.atEnd()) {
                unsigned type = 0;
                argument.beginStructure();
                argument >> type;
                std::vector<ObjectRef> targets = ReadRefs(argument);
                argument.endStructure();
                // A relation may come as several entries of one type.
                std::vector<ObjectRef>* kept = type == kLabelFor     ? &node.labelFor
                                               : type == kLabelledBy ? &node.labelledBy
                                                                     : nullptr;
                if (kept) kept->insert(kept->end(), targets.begin(), targets.end());
            }
            argument.endArray();
        }
        for (const ObjectRef& child : Children(ref)) node.children.push_back(Read(child));
        return node;
    }

private:
    QDBusMessage Call(const ObjectRef& ref, const char* interface, const char* method,
                      const QVariantList& arguments = {}) const {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromStdString(ref.first),
                                           QString::fromStdString(ref.second), interface, method);
        call.setArguments(arguments);
        return bus_->call(call, QDBus::Block, 5000);
    }
    std::vector<ObjectRef> Children(const ObjectRef& ref) const {
        const QDBusMessage reply = Call(ref, kAccessible, "GetChildren");
        if (reply.arguments().isEmpty()) return {};
        return ReadRefs(reply.arguments().at(0).value<QDBusArgument>());
    }

public:
    std::string Name(const ObjectRef& ref) const {
        const QDBusMessage reply = Call(ref, "org.freedesktop.DBus.Properties", "Get",
                                        {QString(kAccessible), QString("Name")});
        if (reply.arguments().isEmpty()) return {};
        return reply.arguments().at(0).value<QDBusVariant>().variant().toString().toStdString();
    }

private:
    std::string address_;
    std::unique_ptr<QDBusConnection> bus_;
};

// The objects that said they took the focus, in order, from what dbus-monitor printed of the
// signals "object:state-changed:focused" set.
std::vector<ObjectRef> FocusedObjects(const std::filesystem::path& monitorLog) {
    std::ifstream in(monitorLog);
    std::vector<ObjectRef> focused;
    std::string line;
    std::optional<ObjectRef> signal;
    int argument = 0;
    bool isFocused = false;
    while (std::getline(in, line)) {
        if (line.rfind("signal ", 0) == 0) {
            signal.reset();
            const auto sender = line.find("sender=");
            const auto path = line.find("path=");
            if (line.find("member=StateChanged") != std::string::npos &&
                sender != std::string::npos && path != std::string::npos) {
                const auto senderEnd = line.find(' ', sender);
                const auto pathEnd = line.find(';', path);
                signal = ObjectRef{line.substr(sender + 7, senderEnd - sender - 7),
                                   line.substr(path + 5, pathEnd - path - 5)};
            }
            argument = 0;
            isFocused = false;
            continue;
        }
        if (!signal) continue;
        ++argument;
        if (argument == 1) isFocused = line.find("string \"focused\"") != std::string::npos;
        if (argument == 2 && isFocused && line.find("int32 1") != std::string::npos) {
            focused.push_back(*signal);
        }
    }
    return focused;
}

// One line per object: role, name (its line ends written as \n), what the keyboard and the
// label relations say of it.
void Dump(const Node& node, int depth, std::ostream& out) {
    std::string name;
    for (const char c : node.name) name += c == '\n' ? std::string("\\n") : std::string(1, c);
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << node.role << " \"" << name
        << "\"" << (node.focusable ? " focusable" : "")
        << (node.labelFor.empty() ? "" : " label-for")
        << (node.labelledBy.empty() ? "" : " labelled-by") << "\n";
    for (const Node& child : node.children) Dump(child, depth + 1, out);
}

void ForEach(const Node& node, const std::function<void(const Node&)>& visit) {
    visit(node);
    for (const Node& child : node.children) ForEach(child, visit);
}

const Node* Find(const Node& node, const std::function<bool(const Node&)>& wanted) {
    if (wanted(node)) return &node;
    for (const Node& child : node.children) {
        if (const Node* found = Find(child, wanted)) return found;
    }
    return nullptr;
}

class AccessibilityEndToEnd : public EndToEndTest {
protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    AccessibilityEndToEnd() {
        WriteList(Record("Mail", "/bin/true", 0) + Record("Terminal", "/bin/true", 2));
    }

    // The program's first showing top-level object that `wanted` picks, read whole; waits for it
    // to appear. What it holds is kept in the artefact folder under `label`.
    std::optional<Node> ShownWindow(const AccessibilityBus& bus, const std::string& label,
                                    const std::function<bool(const Node&)>& wanted) const {
        std::optional<Node> window;
        std::vector<Node> tops;
        WaitUntil(
            [&] {
                tops.clear();
                for (const ObjectRef& app : bus.Applications()) {
                    for (const Node& top : bus.Read(app).children) {
                        if (!window && top.showing && wanted(top)) window = top;
                        tops.push_back(top);
                    }
                }
                return window.has_value();
            },
            10s);
        // The window found, or every top-level object when none was.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::create_directories(OSTREVANE_E2E_ARTEFACTS);
        std::ofstream out(std::string(OSTREVANE_E2E_ARTEFACTS) + "/" + test->test_suite_name() +
                          "-" + test->name() + "-" + label + ".txt");
        for (const Node& top : window ? std::vector<Node>{*window} : tops) Dump(top, 0, out);
        return window;
    }
    std::optional<Node> ShownWindow(const AccessibilityBus& bus, const std::string& caption) const {
        return ShownWindow(bus, caption, [&](const Node& top) { return top.name == caption; });
    }

    // Starts the program with the accessibility bus on, on the session's bus started before.
    void StartProgram() {
        session_->StartTray();
        session_->StartProgram(OSTREVANE_EXECUTABLE, {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
    }

    // Every control the keyboard reaches has a role and a name of its own: not empty, not the
    // window's caption nor a frame's.
    static void ExpectFocusableControlsNamed(const Node& window,
                                             const std::set<std::string>& captions) {
        ForEach(window, [&](const Node& node) {
            if (!node.focusable || &node == &window) return;
            SCOPED_TRACE(node.role + " \"" + node.name + "\"");
            EXPECT_FALSE(node.role.empty() || node.role == "unknown") << "no role";
            EXPECT_FALSE(node.name.empty()) << "no name";
            EXPECT_EQ(captions.count(node.name), 0u) << "named by a caption";
        });
    }
};

// The editor and the About box opened over it: each field is called what its label shows and
// the label points at it, the list has a name, and the About box's picture says what it shows.
TEST_F(AccessibilityEndToEnd, EveryControlHasANameOfItsOwnAndEveryLabelPointsAtItsControl) {
    AccessibilityBus bus(session_->StartSessionBus());
    ASSERT_TRUE(bus.Connected()) << "no accessibility bus";
    StartProgram();

    ChooseFromBottom(3);  // Edit Program List
    const std::optional<Node> editor = ShownWindow(bus, "Ostrevane");
    ASSERT_TRUE(editor.has_value()) << "the editor is not on the accessibility bus";
    std::ostringstream dump;
    Dump(*editor, 0, dump);
    SCOPED_TRACE("the editor as a screen reader reads it:\n" + dump.str());
    ExpectFocusableControlsNamed(*editor, {"Ostrevane", "Edit Program List"});

    // What the fields, the list and the run style are called, and the labels that name them.
    struct Expected {
        std::string role;
        std::string name;
        std::string label;  // "" where no label names the control
    };
    const std::vector<Expected> controls = {
        {"list", "Programs", ""},
        {"text", "Name", "Name"},
        {"text", "Path", "Path"},
        {"combo box", "Run", "Run"},
    };
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.role + " " + e.name);
        const Node* control = Find(*editor, [&](const Node& node) {
            return node.role == e.role && node.name == e.name && node.focusable;
        });
        ASSERT_NE(control, nullptr) << "no such control";
        if (e.label.empty()) continue;
        const Node* label = Find(*editor, [&](const Node& node) {
            return node.role == "label" && node.name == e.label;
        });
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->labelFor, std::vector<ObjectRef>{control->ref});
        // The frame the control lies in may label it too.
        EXPECT_NE(std::find(control->labelledBy.begin(), control->labelledBy.end(), label->ref),
                  control->labelledBy.end());
    }
    ForEach(*editor, [&](const Node& node) {
        if (node.role == "label") {
            EXPECT_FALSE(node.labelFor.empty()) << node.name;
        }
    });

    ChooseFromBottom(2);  // About Ostrel
    const std::optional<Node> about = ShownWindow(bus, "About Ostrevane");
    ASSERT_TRUE(about.has_value()) << "the About box is not on the accessibility bus";
    std::ostringstream aboutDump;
    Dump(*about, 0, aboutDump);
    SCOPED_TRACE("the About box as a screen reader reads it:\n" + aboutDump.str());
    ExpectFocusableControlsNamed(*about, {"About Ostrevane"});
    // The picture is named for what it shows.
    const Node* picture = Find(
        *about, [](const Node& node) { return node.role == "image" || node.role == "graphic"; });
    ASSERT_NE(picture, nullptr) << "no picture";
    EXPECT_EQ(picture->name, "Ostrevane icon");
}

// The popup: each item, as the keys select it, says it took the focus and is heard by its
// caption. A message box: its button and its text are heard, not only its title.
TEST_F(AccessibilityEndToEnd, ThePopupsItemsAndAMessageBoxAreHeardByWhatTheyShow) {
    AccessibilityBus bus(session_->StartSessionBus());
    ASSERT_TRUE(bus.Connected()) << "no accessibility bus";

    // A screen reader hears of a popup's items through the focus events they send (a popup is
    // no child of the application in the tree); the test listens as one would. Both are in
    // place before the program starts: an application asks once, as it joins the bus, who
    // listens for what, and only then subscribes to news of later listeners, so a listener
    // that registers in between is never told of. The monitor prints "NameLost" once it
    // watches the bus.
    ASSERT_TRUE(bus.ListenFor("object:state-changed:focused"));
    const std::filesystem::path monitorLog = session_->Root() / "focus-events.log";
    session_->StartOtherProgram(
        {"sh", "-c",
         "exec dbus-monitor --address \"$0\" \"type='signal',interface='org.a11y.atspi.Event."
         "Object',member='StateChanged'\" > \"$1\"",
         bus.Address(), monitorLog.string()});
    ASSERT_TRUE(WaitUntil([&] {
        return Bytes(monitorLog).find("member=NameLost") != std::string::npos;
    })) << "the monitor does not watch the accessibility bus";
    StartProgram();
    OpenPopup();
    std::size_t heard = 0;
    for (const std::string caption :
         {"Mail", "Terminal", "Edit Program List", "About Ostrel", "Exit Ostrel"}) {
        SCOPED_TRACE(caption);
        session_->Keys({"Down"});
        std::vector<ObjectRef> focused;
        ASSERT_TRUE(WaitUntil([&] {
            return (focused = FocusedObjects(monitorLog)).size() > heard;
        })) << "no item said it took the focus";
        heard = focused.size();
        EXPECT_EQ(bus.Name(focused.back()), caption);
    }
    session_->Keys({"Escape"});

    ChooseFromBottom(3);  // Edit Program List
    std::optional<WindowInfo> editor;
    ASSERT_TRUE(WaitUntil([&] {
        for (const WindowInfo& window : WindowsOutsideTray()) {
            if (window.width >= 250 && window.height >= 250) editor = window;
        }
        return editor.has_value();
    })) << "no editor";
    // Help: 2160, 3720 twips, 1095 x 375 twips, 15 twips to the pixel.
    session_->MoveMouse(editor->x + (2160 + 1095 / 2) / 15, editor->y + (3720 + 375 / 2) / 15);
    session_->Click(1);
    const std::optional<Node> box = ShownWindow(
        bus, "help box", [](const Node& top) { return top.role.rfind("alert", 0) == 0; });
    ASSERT_TRUE(box.has_value()) << "the help box is not on the accessibility bus";
    std::ostringstream dump;
    Dump(*box, 0, dump);
    SCOPED_TRACE("the help box as a screen reader reads it:\n" + dump.str());
    ExpectFocusableControlsNamed(*box, {box->name});
    EXPECT_NE(
        Find(*box,
             [](const Node& node) { return node.role == "push button" && node.name == "OK"; }),
        nullptr);
    EXPECT_NE(
        Find(*box, [](const Node& node) { return node.role == "label" && node.name.size() > 40; }),
        nullptr)
        << "the box's text is not heard";
}

}  // namespace
}  // namespace ostrevane::e2e
